// The modal dialogs of the Expressions window. The toolkit adapter shows real
// message boxes; tests answer them. Captions and icons are the adapter's part.
#pragma once

#include <string_view>

namespace glossix::client {

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // Information message with an "OK" button.
  virtual void ShowMessage(std::u16string_view text) = 0;
  // Confirmation with "OK" (default) and "Cancel"; true when "OK" was chosen.
  virtual bool Confirm(std::u16string_view text) = 0;
  // The error display: an error message box with "OK".
  virtual void ShowError(std::u16string_view text) = 0;
};

}  // namespace glossix::client
