/*
 * Converts between UTF-16 and UTF-8 without ever failing. The encoder writes each unit, or each
 * valid surrogate pair, as its UTF-8 sequence. The decoder walks the bytes one sequence at a time
 * and falls back to taking a single byte as a character whenever a sequence cannot be read. Both
 * directions copy pure 7-bit input directly, unit for unit.
 */
#include "client/text/Utf8Lenient.h"

#include <algorithm>

namespace glossix::client {
namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Length of the sequence that `lead` starts, or 0 when it cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 count as leads, so overlong two-byte forms decode rather than fall back.
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  // 0xF5..0xF7 lead four-byte sequences too; a value they give above U+10FFFF becomes U+0000 in
  // AppendCodePoint.
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 0;
}

void AppendCodePoint(std::u16string& out, char32_t cp) {
  // Below U+10000 the value is one unit, including the surrogate values that three-byte forms can
  // encode.
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else if (cp <= 0x10FFFF) {
    // For example, 0x1F600 minus 0x10000 is 0xF600, which gives 0xD800+0x3D = D83D and
    // 0xDC00+0x200 = DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += u'\0';  // no UTF-16 form exists
  }
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  // Fast path: all-ASCII text becomes the same bytes.
  if (std::all_of(text.begin(), text.end(), [](char16_t u) { return u < 0x80; }))
    return std::string(text.begin(), text.end());
  std::string out;
  // Three bytes is the most a single unit takes; a surrogate pair takes four bytes for two units.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Every other unit of U+0800 or more, a lone surrogate half included, takes three bytes.
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  // Fast path: all-ASCII bytes become the same units.
  if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
    return std::u16string(bytes.begin(), bytes.end());
  std::u16string out;
  // Each sequence of n bytes yields at most n units, so the byte count is an upper bound.
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char lead = byte(i);
    int length = SequenceLength(lead);
    if (length == 1) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    if (length == 0) {  // stray continuation byte or 0xF8..0xFF
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // For example, a text ending E2 82: E2 needs three bytes but only two remain. Since 82 is a
    // continuation, E2 becomes U+00E2 and decoding ends. Had a non-continuation followed, only the
    // lead would be taken and decoding would resume at the next byte.
    if (i + length > bytes.size()) {
      // Cut short by the end: the lead byte stands for itself, the rest goes.
      bool wellFormedSoFar = true;
      for (size_t k = i + 1; k < bytes.size(); ++k) wellFormedSoFar = wellFormedSoFar && IsContinuation(byte(k));
      out += static_cast<char16_t>(lead);
      if (wellFormedSoFar) break;
      ++i;
      continue;
    }
    // Shifting 0x7F right by the length keeps the lead's payload bits: 0x1F for two bytes, 0x0F
    // for three, 0x07 for four.
    char32_t cp = lead & (0x7F >> length);
    bool valid = true;
    // The loop stops at the first byte that is not a continuation; only the lead is then taken,
    // and reading resumes right after it, so the offending byte starts its own sequence.
    for (int k = 1; k < length && valid; ++k) {
      valid = IsContinuation(byte(i + k));
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (!valid) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // For example, C3 A1 gives (0x03 << 6) | 0x21 = U+00E1.
    AppendCodePoint(out, cp);
    i += length;
  }
  return out;
}

}  // namespace glossix::client
