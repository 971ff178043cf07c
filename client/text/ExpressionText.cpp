/*
 * Composes the lenient UTF-8 codec with the code-page conversions, so that window text and wire
 * text convert both ways without failing.
 */
#include "client/text/ExpressionText.h"

#include "client/text/Utf8Lenient.h"
#include "contract/CodePage.h"

namespace glossix::client {

std::u16string ExpressionTextToWire(std::u16string_view windowText) {
  return AnsiToWide(Utf16ToUtf8(windowText));
}

std::u16string WireTextToDisplay(std::u16string_view wireText) {
  return Utf8ToUtf16(WideToAnsi(wireText));
}

}  // namespace glossix::client
