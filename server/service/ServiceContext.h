// ServiceContext: what the program prepares once for every call of the
// dictionary service: the settings, read at start, and a FastCGI worker's
// persistent connection when it keeps one. The service objects made per call
// take it as it is and look nothing up themselves.
#pragma once

#include "server/service/ServiceSettings.h"

namespace glossix::service {

class TPersistentConnection;

struct ServiceContext {
  ServiceSettings settings;
  // Owned by the worker and outliving every call; nullptr when each call
  // attaches and detaches by itself.
  TPersistentConnection* connection = nullptr;
};

}  // namespace glossix::service
