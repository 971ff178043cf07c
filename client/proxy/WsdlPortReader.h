// Reads what the proxy's WSDL binding needs from a WSDL 1.1 document: the
// address of one port of one service and the SOAP actions of the operations
// of that port's binding.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace glossix::client {

struct TWsdlPort {
  std::string address;                            // soap:address location
  std::map<std::string, std::string> soapActions;  // operation name -> soapAction, where given
};

// Finds the port named `port` in the service named `service` (exact names).
// `location` only names the document in messages. Raises Exception "Invalid
// WSDL document '%s' - Please verify the location and content!\r\nError: %s"
// for bytes that are not XML, and "Unable to retrieve the URL endpoint for
// Service/Port '%s'/'%s' from WSDL '%s'" when no such port has an address.
TWsdlPort ReadWsdlPort(std::string_view document, const std::string& location, const std::string& service,
                       const std::string& port);

}  // namespace glossix::client
