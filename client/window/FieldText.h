// Conversions between the window's field texts and values: integers typed
// into a field, integers shown, and trimming.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glossix::client {

// Integer from a field's text: leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$" or "0x" (hex covers the 32-bit
// pattern, so "$FFFFFFFF" is -1). Anything else, an empty text, or a value that
// does not fit 32 bits gives no value.
std::optional<int32_t> FieldTextToInt(std::u16string_view text);

// Decimal, with a minus sign when negative.
std::u16string IntToFieldText(int32_t value);

// Removes blanks and control characters (up to U+0020) at both ends.
std::u16string TrimText(std::u16string_view text);

}  // namespace glossix::client
