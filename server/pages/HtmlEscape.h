// HTML escaping for text that a request (or an error) brings into a page:
// every such text goes through HtmlEscape before it is put into markup or
// into a double-quoted attribute value.
#pragma once

#include <string>
#include <string_view>

namespace glossix::web {

// `text` with &, <, > and the double quote replaced by their character references.
std::string HtmlEscape(std::string_view text);

}  // namespace glossix::web
