// The port type listing page at /wsdl: one table row per published port
// type with its namespace, documentation and a link to its WSDL document.
#pragma once

#include <string>
#include <vector>

#include "contract/InvokableClassRegistry.h"

namespace glossix::web {

// The page listing `portTypes` for a request whose routing path is `routingPath` (the links are
// the base address, that path without a trailing "/", "/" and the name).
// Request-derived texts are HTML-escaped.
std::string PortTypeListingPage(const std::string& programName, const std::string& baseAddress,
                                const std::string& routingPath, const std::vector<InterfaceEntry>& portTypes);

}  // namespace glossix::web
