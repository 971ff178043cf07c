// The service information page: the published port types with their
// operations (overview, or the detail view of one port type), a link to each
// WSDL document and to the WS-Inspection document, and optionally the table
// of registered types. Built from the type registry and the port types the
// publisher hands in, on every call.
#pragma once

#include <string>
#include <vector>

#include "contract/InvokableClassRegistry.h"

namespace glossix::web {

// The whole page, listing `portTypes`. `intf` selects the detail view when it names a published
// port type exactly; `withTypes` appends the registered types table (an error
// while building that table leaves the table out). Every text from outside
// (`baseAddress` above all) is HTML-escaped. Raises only what the registries raise.
std::string InformationPage(const std::string& programName, const std::string& baseAddress,
                            const std::string& intf, bool withTypes,
                            const std::vector<InterfaceEntry>& portTypes);

}  // namespace glossix::web
