/*
 * Text helpers that fold case for ASCII only: just A–Z and a–z change, so bytes of other code
 * pages pass through as they are. The case-insensitive comparisons build on that.
 */
#include "contract/TextUtil.h"

#include <charconv>

namespace glossix {

// Adding 32 maps 'A' (65) to 'a' (97).
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string AsciiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string AsciiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsWithAsciiNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameTextAscii(s.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view s) {
  // Every byte at or below space counts as blank, control characters included. Bytes above 127 are
  // kept because of the unsigned cast.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::optional<int32_t> ParseInt32(std::string_view s) {
  if (s.empty()) return std::nullopt;
  size_t start = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    start = 1;
  }
  // A sign with no digits after it fails.
  if (start == s.size()) return std::nullopt;
  int64_t value = 0;
  for (size_t i = start; i < s.size(); ++i) {
    // Blanks and any other non-digit fail the whole parse.
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
    // The 64-bit accumulator is capped at 2147483648, so "-2147483648" is accepted while
    // "2147483648" fails the range check below.
    if (value > int64_t{2147483648}) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty `from` returns the input unchanged; searching for it would never advance.
  if (from.empty()) return s;
  // The search resumes after the inserted text, so the replacement is not scanned again. E.g.
  // "a"→"aa" in "aba" gives "aabaa".
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

}  // namespace glossix
