// The service information page: the published port types with their
// operations (overview, or the detail view of one port type), a link to each
// WSDL document and to the WS-Inspection document, and optionally the table
// of registered types. Built from the registries on every call.
#pragma once

#include <string>

namespace glossix::web {

// The whole page. `intf` selects the detail view when it names a published
// port type exactly; `withTypes` appends the registered types table (an error
// while building that table leaves the table out). Every text from outside
// (`baseAddress` above all) is HTML-escaped. Raises only what the registries raise.
std::string InformationPage(const std::string& programName, const std::string& baseAddress,
                            const std::string& intf, bool withTypes);

}  // namespace glossix::web
