// Sign-in on demand: when a server (401) or a proxy (407) asks for
// authentication, the HTTP transport asks an ICredentials for a user name and
// password and sends the same request again. The transport holds the
// provider through a shared reference; the provider may show a dialog.
#pragma once

#include <optional>
#include <string>

namespace glossix::client {

struct TCredentialsRequest {
  std::string host;      // the host that asks, without user information
  int port = 0;
  std::string realm;     // as the challenge names it; may be empty
  bool secure = false;   // https to that host
  bool proxy = false;    // a proxy asks (407), not the server
  bool refused = false;  // the last user name and password sent were refused
  std::string userName;  // the user name in use, offered as the answer's default
};

struct TCredentials {
  std::string userName;
  std::string password;
};

class ICredentials {
 public:
  virtual ~ICredentials() = default;
  // The user name and password to send, or none when the user cancels; the
  // call then ends as a silent abort.
  virtual std::optional<TCredentials> Ask(const TCredentialsRequest& request) = 0;
  // The server accepted `credentials` (the answer of the last Ask).
  virtual void Accepted(const TCredentialsRequest& request, const TCredentials& credentials) {
    (void)request;
    (void)credentials;
  }
};

}  // namespace glossix::client
