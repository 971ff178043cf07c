// Fuzz target: the client's text conversions. Utf8ToUtf16 takes any bytes;
// the input read as UTF-16 units (pairs of bytes, low byte first), with lone
// surrogate halves dropped, must come back unchanged through Utf16ToUtf8 and
// Utf8ToUtf16, and through ExpressionTextToWire and WireTextToDisplay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/text/ExpressionText.h"
#include "client/text/Utf8Lenient.h"

namespace {

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The units of `data` with every surrogate half that is not part of a pair left out.
std::u16string ValidUtf16(const uint8_t* data, size_t size) {
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  std::u16string valid;
  for (size_t i = 0; i < units.size(); ++i) {
    if (IsHigh(units[i]) && i + 1 < units.size() && IsLow(units[i + 1])) {
      valid += units[i];
      valid += units[++i];
    } else if (!IsHigh(units[i]) && !IsLow(units[i])) {
      valid += units[i];
    }
  }
  return valid;
}

[[noreturn]] void Fail(const char* what, const std::u16string& text) {
  std::fprintf(stderr, "%s; units:", what);
  for (char16_t u : text) std::fprintf(stderr, " %04X", static_cast<unsigned>(u));
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glossix::client;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string decoded = Utf8ToUtf16(bytes);
  // One unit per sequence or lone byte, two for a four-byte sequence.
  if (decoded.size() > bytes.size()) Fail("Utf8ToUtf16 gave more units than bytes", decoded);
  WireTextToDisplay(decoded);

  std::u16string text = ValidUtf16(data, size);
  if (Utf8ToUtf16(Utf16ToUtf8(text)) != text) Fail("Utf16ToUtf8 then Utf8ToUtf16 changed the text", text);
  if (WireTextToDisplay(ExpressionTextToWire(text)) != text) Fail("ExpressionTextToWire then WireTextToDisplay changed the text", text);
  return 0;
}
