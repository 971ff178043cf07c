#include <cstdlib>

#include "client/proxy/HTTPRIO.h"

namespace glossix::client {

namespace {

std::string EndpointFromEnvironment() {
  const char* value = std::getenv("GLOSSIX_ENDPOINT");
  return value != nullptr ? value : "";
}

// "http://h/cgi-bin/glossixServer.cgi/soap/IGlossixService" -> "http://h/cgi-bin/glossixServer.cgi".
std::string BaseOfEndpoint(std::string endpoint) {
  size_t soap = endpoint.rfind("/soap");
  if (soap != std::string::npos &&
      (soap + 5 == endpoint.size() || endpoint[soap + 5] == '/' || endpoint[soap + 5] == '?'))
    return endpoint.substr(0, soap);
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  return endpoint;
}

}  // namespace

std::string DefaultServiceAddress(bool useWSDL) {
  const std::string endpoint = EndpointFromEnvironment();
  if (endpoint.empty()) return std::string("http://localhost") + (useWSDL ? kDefaultWSDLPath : kDefaultServicePath);
  return useWSDL ? BaseOfEndpoint(endpoint) + "/wsdl/IGlossixService" : endpoint;
}

std::shared_ptr<IGlossixService> GetIGlossixService(bool useWSDL, const std::string& addr,
                                                    std::shared_ptr<THTTPRIO> rio) {
  const std::string address = addr.empty() ? DefaultServiceAddress(useWSDL) : addr;
  // A proxy made here is released by its shared owner when binding fails.
  std::shared_ptr<THTTPRIO> proxy = rio ? std::move(rio) : std::make_shared<THTTPRIO>();
  if (useWSDL) {
    proxy->SetWSDLLocation(address);
    proxy->SetService(kDefaultWSDLService);
    proxy->SetPort(kDefaultWSDLPort);
  } else {
    proxy->SetURL(address);
  }
  return proxy;
}

}  // namespace glossix::client
