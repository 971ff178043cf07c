// glossix's answer when the service (401) or a proxy (407) asks for a
// sign-in. The password comes from GLOSSIX_PASSWORD, else from ~/.netrc
// (read by libcurl), else from a question on the terminal, asked again after
// a refusal up to three times. A password that came from the environment or
// the netrc file is not asked again: the refusal ends the command. One
// object serves every proxy of a command, so an import's jobs sign in once.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "client/proxy/Credentials.h"
#include "client/proxy/HTTPReqResp.h"

namespace glossix::cli {

// Where the password may come from.
struct PasswordSources {
  std::string userName;                    // --user, else the settings file's
  std::optional<std::string> environment;  // GLOSSIX_PASSWORD
  std::string netrcFile;                   // the file libcurl reads
  bool terminal = false;                   // standard input is a terminal
};

// The user's own sources: GLOSSIX_PASSWORD, $HOME/.netrc and standard input.
PasswordSources UserPasswordSources(const std::string& userName);

class SignIn : public client::ICredentials {
 public:
  static constexpr int kMaxQuestions = 3;

  explicit SignIn(PasswordSources sources);

  // Sets up a new proxy's transport: the accepted or the environment's
  // password, else libcurl's netrc lookup.
  void Prepare(client::THTTPReqResp& transport);

  std::optional<client::TCredentials> Ask(const client::TCredentialsRequest& request) override;
  void Accepted(const client::TCredentialsRequest& request, const client::TCredentials& credentials) override;

  // Why the sign-in ended the call, as one line ("" while it has not): a
  // refusal, no password to give, or the question left unanswered.
  std::string Failure() const;

 private:
  std::optional<client::TCredentials> Fail(std::string message);

  const PasswordSources sources_;
  mutable std::mutex mutex_;
  std::optional<client::TCredentials> accepted_;
  int questions_ = 0;
  std::string failure_;
};

// True when the netrc file at `path` has an entry for `host` (its own or the
// "default" one), so that libcurl sent a password from it.
bool NetrcNamesHost(const std::string& path, const std::string& host);

}  // namespace glossix::cli
