/*
 * Chooses the address a proxy binds to, then binds it. A given address wins; otherwise
 * GLOSSIX_ENDPOINT or the localhost default is used, and a WSDL address is built from the
 * endpoint's base.
 */
#include <cstdlib>

#include "client/proxy/HTTPRIO.h"

namespace glossix::client {

namespace {

std::string EndpointFromEnvironment() {
  const char* value = std::getenv("GLOSSIX_ENDPOINT");
  // An unset variable and an empty one both give "", which selects the localhost default.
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

std::string DefaultServiceAddress(bool useWsdl) {
  const std::string endpoint = EndpointFromEnvironment();
  if (endpoint.empty()) return std::string("http://localhost") + (useWsdl ? kDefaultWsdlPath : kDefaultServicePath);
  return useWsdl ? BaseOfEndpoint(endpoint) + "/wsdl/IGlossixService" : endpoint;
}

std::shared_ptr<IGlossixService> GetIGlossixService(bool useWsdl, const std::string& addr,
                                                    std::shared_ptr<THTTPRIO> rio) {
  const std::string address = addr.empty() ? DefaultServiceAddress(useWsdl) : addr;
  // A proxy made here is released by its shared owner when binding fails.
  std::shared_ptr<THTTPRIO> proxy = rio ? std::move(rio) : std::make_shared<THTTPRIO>();
  if (useWsdl) {
    proxy->SetWSDLLocation(address);
    proxy->SetService(kDefaultWsdlService);
    proxy->SetPort(kDefaultWsdlPort);
  } else {
    proxy->SetURL(address);
  }
  return proxy;
}

}  // namespace glossix::client
