// Fuzz target: the client's WSDL reader. The input is the document that the
// proxy loaded from its WSDL location; ReadWsdlPort must either raise an error
// or give the address and SOAP actions of the proxy's default service and port.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "client/proxy/HTTPRIO.h"
#include "client/proxy/WsdlPortReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glossix::client;
  std::string_view document(reinterpret_cast<const char*>(data), size);
  try {
    ReadWsdlPort(document, "http://127.0.0.1/cgi-bin/glossixServer.cgi/wsdl/IGlossixService",
                 kDefaultWsdlService, kDefaultWsdlPort);
  } catch (const std::exception&) {
    // A raised error is a valid outcome; anything else escapes and crashes.
  }
  return 0;
}
