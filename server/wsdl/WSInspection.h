// The WS-Inspection document (/inspection.wsil): one service entry per
// published port type, each pointing at that port type's WSDL document.
#pragma once

#include <string>

namespace glossix::web {

// The document's text, XML declaration included, every line ended by CR LF.
// `baseAddress` is 8-bit text from the request; it is escaped as XML.
std::string BuildWSInspectionDocument(const std::string& baseAddress);

}  // namespace glossix::web
