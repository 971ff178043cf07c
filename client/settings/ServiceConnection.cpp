/*
 * Builds a new service proxy at each call from the effective settings, turning the time limits
 * from seconds into the transport's milliseconds.
 */
#include "client/settings/ServiceConnection.h"

namespace glossix::client {

std::shared_ptr<THTTPRIO> ConnectService(const ConnectionSettings& settings,
                                         std::shared_ptr<ICredentials> credentials) {
  auto proxy = std::make_shared<THTTPRIO>();
  proxy->SetURL(settings.endpoint);
  THTTPReqResp& transport = proxy->HTTPWebNode();
  transport.ConnectTimeout = settings.connectTimeout * 1000;
  transport.ReceiveTimeout = settings.dataTimeout * 1000;
  transport.CAFile = settings.caFile;
  transport.Credentials = std::move(credentials);
  return proxy;
}

}  // namespace glossix::client
