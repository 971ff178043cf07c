// Small text helpers shared by both programs (ASCII-only case rules, as the
// wire formats use them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glossix {

char AsciiLower(char c);
char AsciiUpper(char c);
std::string AsciiLowerCase(std::string_view s);
std::string AsciiUpperCase(std::string_view s);
// Equal without regard to the case of A-Z.
bool SameTextAscii(std::string_view a, std::string_view b);
bool StartsWithAsciiNoCase(std::string_view s, std::string_view prefix);
// Removes blanks and control characters (bytes <= 0x20) at both ends.
std::string Trim(std::string_view s);
// Decimal 32-bit integer: optional sign and digits only, nothing around them.
std::optional<int32_t> ParseInt32(std::string_view s);
// Replaces every occurrence of `from` in `s` by `to`.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);

}  // namespace glossix
