// Reads a response whose result is an array of records without a document
// tree: libxml2's SAX parser feeds it, and each record is made as its element
// streams by, so a long list costs its records and little more. It takes only
// messages that it reads exactly as the tree reader does (an envelope with one
// body, the response element with the array of references, the referenced
// elements with text fields); for any other it answers nothing, and the caller
// reads the message through the tree, which also gives every error its text.
#pragma once

#include <optional>
#include <string_view>

#include "contract/Rtti.h"

namespace glossix::soap {

// The result of `method` of `intf`, whose result type is an array of records,
// read from the response `bytes`; nullopt when the message is not one this
// reader takes (a fault, a header, a reference it cannot follow, text it
// cannot read, anything the parser refuses).
std::optional<Value> ReadRecordArrayResponse(std::string_view bytes, const InterfaceInfo& intf,
                                             const MethodInfo& method);

}  // namespace glossix::soap
