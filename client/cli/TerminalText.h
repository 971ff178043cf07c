// Text between the terminal or a file (ordinary UTF-8) and the service. The
// client's chains apply: expression texts and group names travel as their
// UTF-8 bytes, one character per byte; languages go through the code page.
#pragma once

#include <string>
#include <string_view>

namespace glossix::cli {

// UTF-8 text to the wire text of an expression or group name. Invalid UTF-8 is
// taken byte by byte as U+0080..U+00FF, as the window takes its text.
std::u16string WireFromUtf8(std::string_view utf8);

// Wire text of an expression or group name (as the service returns it) to
// UTF-8. Stored bytes that are not UTF-8 come out as U+0080..U+00FF.
std::string Utf8FromWire(std::u16string_view wire);

// What a UTF-8 text reads as once stored and read back: the identity for
// valid UTF-8. Used to compare a file's text with stored text.
std::string StoredFormOf(std::string_view utf8);

// A language as the service returns it, trimmed of blanks, to UTF-8.
std::string LangFromWire(std::u16string_view wire);

// An error message (8-bit text from the SOAP runtime, which may hold the
// server's UTF-8 bytes) as one line of UTF-8: line breaks become blanks.
std::string MessageLine(std::string_view message);

}  // namespace glossix::cli
