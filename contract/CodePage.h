// Conversion between 8-bit text in the host code page and Unicode. The code
// page is ISO 8859-1 on both programs: byte n is U+00nn, and a character above
// U+00FF becomes "?". UTF-8 helpers here are strict and used for XML text.
#pragma once

#include <string>
#include <string_view>

namespace glossix {

// 8-bit text to UTF-16 and back through the code page.
std::u16string AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::u16string_view text);

// 8-bit text to UTF-8 (one character per byte) and back through the code page.
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view utf8);

// UTF-16 to UTF-8 and back; surrogate pairs become one four-byte sequence.
// Invalid input is replaced by U+FFFD, never raised.
std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view utf8);

}  // namespace glossix
