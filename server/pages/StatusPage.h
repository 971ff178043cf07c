// The answer of the status address, which a monitor or a load balancer polls:
// "OK" when the service can reach its database, else status 503 with the
// reason on one line. Plain text, never kept by a cache.
#pragma once

#include <string>

#include "server/http/WebPage.h"

namespace glossix::web {

// 200 "OK" when `problem` is empty, else 503 with `problem` as the body.
WebPage StatusPage(const std::string& problem);

}  // namespace glossix::web
