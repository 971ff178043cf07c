// A whole answer as a value: status with its reason phrase, content type,
// body and any extra header lines. The request handler's own error pages are
// built as one; the response (TCGIResponse::SetPage) takes it over and writes
// it like any other answer.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace glossix::web {

struct WebPage {
  int status = 200;
  std::string reason = "OK";
  std::string contentType = "text/html";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order written
};

}  // namespace glossix::web
