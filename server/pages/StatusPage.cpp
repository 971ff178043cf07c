#include "server/pages/StatusPage.h"

namespace glossix::web {

WebPage StatusPage(const std::string& problem) {
  // Polled every second or so: an answer kept by a cache would report a
  // database that is gone as reachable.
  std::vector<std::pair<std::string, std::string>> headers{{"Cache-Control", "no-store"}};
  if (problem.empty()) return {200, "OK", "text/plain", "OK\n", std::move(headers)};
  return {503, "Service Unavailable", "text/plain", problem + "\n", std::move(headers)};
}

}  // namespace glossix::web
