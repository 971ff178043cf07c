// Splits an endpoint address into the parts the HTTP transport works with.
// Only http and https addresses are accepted; the parts are plain values.
#pragma once

#include <optional>
#include <string>

namespace glossix::client {

struct THttpUrlParts {
  std::string scheme;  // "http" or "https", lower case
  std::string host;    // as written in the address ("[::1]" keeps its brackets)
  int port = 0;        // the scheme's default when the address names none
  std::string path;    // everything after host and port: path and query ("/" at least)
};

// The parts of `url`, or nullopt when it cannot be split or its scheme is
// neither http nor https (scheme letters compared without regard to case).
std::optional<THttpUrlParts> SplitHttpUrl(const std::string& url);

// `url` without the user information of its authority ("user:password@"), so
// that it can go into a message; otherwise unchanged.
std::string WithoutUserInfo(const std::string& url);

}  // namespace glossix::client
