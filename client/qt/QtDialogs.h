// The window's modal dialogs as Qt message boxes, centred on the screen:
// information and error under the application title, confirmation "Confirm".
#pragma once

#include <QString>

#include "window/Dialogs.h"

namespace glossix::client::qt {

// The application title: the program's file name without folder and without
// everything from its first "." on, all characters after the first in lower
// case ("/usr/bin/glossixClient" gives "glossixclient").
QString ApplicationTitle(const QString& programPath);

class QtDialogs : public IDialogs {
 public:
  explicit QtDialogs(QString applicationTitle) : title_(std::move(applicationTitle)) {}
  void ShowMessage(std::u16string_view text) override;
  bool Confirm(std::u16string_view text) override;
  void ShowError(std::u16string_view text) override;

 private:
  QString title_;
};

}  // namespace glossix::client::qt
