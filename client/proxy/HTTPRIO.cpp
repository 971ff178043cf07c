// Placeholder until the proxy lands.
#include "HTTPRIO.h"

#include "Errors.h"

namespace glossix::client {

std::shared_ptr<IGlossixService> GetIGlossixService(bool, const std::string&, std::shared_ptr<THTTPRIO>) {
  throw Exception("The service proxy is not available yet");
}

}  // namespace glossix::client
