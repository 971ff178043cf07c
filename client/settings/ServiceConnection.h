// The service proxy that a client's connection settings describe: bound
// directly to the endpoint, with the time limits, the extra CA file and a
// sign-in provider on its transport.
#pragma once

#include <memory>

#include "client/proxy/Credentials.h"
#include "client/proxy/HTTPRIO.h"
#include "client/settings/ConnectionSettings.h"

namespace glossix::client {

// A new proxy for `settings` (see EffectiveConnectionSettings); `credentials`
// may be null (a refusal then raises its status error). Raises the
// transport's invalid-url error for an endpoint that is not http or https.
std::shared_ptr<THTTPRIO> ConnectService(const ConnectionSettings& settings,
                                         std::shared_ptr<ICredentials> credentials);

}  // namespace glossix::client
