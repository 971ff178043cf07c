// The modal dialogs of the Expressions window. The toolkit adapter shows real
// message boxes and the real Groups dialog; tests answer them. Captions and
// icons are the adapter's part.
#pragma once

#include <string_view>

#include "contract/IGlossixSrvc.h"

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
  // The "Groups" dialog (window/GroupsForm.h) over `service`, with these
  // dialogs for its messages; returns when it is closed, true when it added or
  // renamed a group.
  virtual bool EditGroups(IGlossixService& service) = 0;
};

}  // namespace glossix::client
