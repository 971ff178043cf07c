// The window's modal dialogs as Qt message boxes, centred on the screen:
// information and error under the application title, confirmation "Confirm";
// and the Groups dialog over the window that owns these dialogs.
#pragma once

#include <QString>
#include <QWidget>

#include "client/window/Dialogs.h"

namespace glossix::client::qt {

// The application title: the program's file name without folder and without
// everything from its first "." on, all characters after the first in lower
// case ("/usr/bin/glossixClient" gives "glossixclient").
QString ApplicationTitle(const QString& programPath);

class QtDialogs : public IDialogs {
 public:
  // `owner`, when given, is the window that the Groups dialog opens over; it
  // stays alive while that dialog is open.
  explicit QtDialogs(QString applicationTitle, QWidget* owner = nullptr)
      : title_(std::move(applicationTitle)), owner_(owner) {}
  void ShowMessage(std::u16string_view text) override;
  bool Confirm(std::u16string_view text) override;
  void ShowError(std::u16string_view text) override;
  bool EditGroups(IGlossixService& service) override;

 private:
  QString title_;
  QWidget* owner_;
};

}  // namespace glossix::client::qt
