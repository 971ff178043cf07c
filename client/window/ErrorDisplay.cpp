/*
 * Turns an exception into the window's error text, or into no text for an EAbort, and adds the
 * full stop where the last character calls for it.
 */
#include "client/window/ErrorDisplay.h"

#include "contract/CodePage.h"
#include "contract/Errors.h"

namespace glossix::client {

std::optional<std::u16string> ErrorDisplayText(const std::exception& error) {
  if (dynamic_cast<const EAbort*>(&error)) return std::nullopt;
  std::u16string text = AnsiToWide(error.what());
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

}  // namespace glossix::client
