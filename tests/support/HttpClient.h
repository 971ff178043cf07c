// A minimal HTTP client for tests that talk to the test environment's web
// server on 127.0.0.1: one request, the whole answer in memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace glossix::test {

struct HttpResult {
  long status = 0;           // 0 when no answer arrived
  std::string error;         // libcurl's description when the transfer failed
  std::string headers;       // the raw header lines as received
  std::string body;
  // The value of the first header `name` (case-insensitive), "" when absent.
  std::string Header(const std::string& name) const;
};

// Sends `method` to `url` (which must be on 127.0.0.1) with `body` and the
// given header lines ("Name: value"); gives up after `timeoutSeconds`.
HttpResult HttpRequest(const std::string& method, const std::string& url, const std::string& body = "",
                       const std::vector<std::string>& headers = {}, long timeoutSeconds = 30);

}  // namespace glossix::test
