// The lenient UTF-8 codec that expression texts travel through: never fails,
// takes malformed input byte by byte as characters U+0080..U+00FF.
// Bytes are held in std::string, UTF-16 in std::u16string; the caller owns both.
#pragma once

#include <string>
#include <string_view>

namespace glossix::client {

// UTF-16 to UTF-8 bytes. A valid surrogate pair becomes one four-byte sequence;
// every other unit, a lone surrogate half included, is encoded by itself in one
// to three bytes. Never fails.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-8 bytes to UTF-16, one sequence at a time. Overlong forms and encoded
// surrogate halves are taken as they are; a four-byte sequence up to U+10FFFF
// becomes a surrogate pair, one above it becomes U+0000. A byte that cannot
// start or continue a sequence is taken alone as the character of the same
// value; a sequence cut short by the end keeps its lead byte that way and
// drops the rest. Never fails.
std::u16string Utf8ToUtf16(std::string_view bytes);

}  // namespace glossix::client
