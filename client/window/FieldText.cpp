/*
 * Parses field text into 32-bit integers by hand, shows integers as decimal, and trims blanks, all
 * working on UTF-16 units.
 */
#include "client/window/FieldText.h"

namespace glossix::client {
namespace {

int DigitValue(char16_t c, int base) {
  int v = -1;
  if (c >= u'0' && c <= u'9') v = c - u'0';
  else if (c >= u'a' && c <= u'f') v = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F') v = c - u'A' + 10;
  // Letters a to f count only in base 16; in base 10 their value is 10 or more, so they are
  // rejected.
  return v < base ? v : -1;
}

}  // namespace

std::optional<int32_t> FieldTextToInt(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // A text holding only blanks, a sign or a prefix has no digits and gives no value.
  if (i == text.size()) return std::nullopt;
  // Hex allows the whole 32-bit pattern, while decimal allows 2147483648 only with a minus sign:
  // "-2147483648" parses and "2147483648" does not.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    // The value is checked after every digit and stays below 2^36, so the 64-bit accumulator
    // cannot overflow.
    if (value > limit) return std::nullopt;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  // Negation wraps in unsigned arithmetic: "-$1" gives 0xFFFFFFFF, that is 1, and 0x80000000
  // negated stays 0x80000000, the lowest int32_t.
  if (negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

std::u16string IntToFieldText(int32_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string TrimText(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  return std::u16string(text.substr(b, e - b));
}

}  // namespace glossix::client
