// The two chains that expression texts and group names pass between the
// window and the wire. Window text is the toolkit's Unicode text, so the plain
// conversion between window text and UTF-16 is the identity; the byte code
// page of the wire is ISO 8859-1 (one character per UTF-8 byte).
#pragma once

#include <string>
#include <string_view>

namespace glossix::client {

// Window text to wire text: its UTF-8 bytes, each byte as the character of the
// same number. 7-bit text passes unchanged. Never fails.
std::u16string ExpressionTextToWire(std::u16string_view windowText);

// Wire text to window text: each character to its byte (above U+00FF: "?"),
// those bytes decoded as lenient UTF-8. Never fails.
std::u16string WireTextToDisplay(std::u16string_view wireText);

}  // namespace glossix::client
