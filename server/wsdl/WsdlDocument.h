// The WSDL 1.1 document of one port type (RPC style, SOAP encoding, HTTP
// transport), built from the interface and type registries: schema types,
// one message pair per operation, port type, binding with SOAP actions,
// service and ports.
#pragma once

#include <string>
#include <vector>

#include "contract/InvokableClassRegistry.h"
#include "server/wsdl/PortAddressFile.h"

namespace glossix::web {

// The document of `entry`, serialized as indented UTF-8 with an "utf-8"
// encoding declaration. With an empty `targetNamespace` the document has no
// targetNamespace and its references to its own messages, port type and
// binding are unprefixed; `ports` become the service's ports (none is fine).
// Registry texts and port texts are 8-bit host text and converted to UTF-8.
std::string BuildWsdlDocument(const InterfaceEntry& entry, const std::string& targetNamespace,
                              const std::vector<PortAddress>& ports);

// A schema document (prefix "xs") defining every registered record and array
// type of `namespaceURI` and the types of that namespace they draw in; ""
// when no such type is registered.
std::string BuildSchemaDocument(const std::string& namespaceURI);

}  // namespace glossix::web
