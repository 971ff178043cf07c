/*
 * Shows the window's messages, confirmations and errors as parentless QMessageBox dialogs built on
 * the stack and run with exec, and hands group editing to GroupsDialog over the owner window.
 * Every box goes through Show, which makes OK the default button and Cancel, when present, the
 * escape button.
 */
#include "client/qt/QtDialogs.h"

#include <QFileInfo>
#include <QMessageBox>

#include "client/qt/GroupsDialog.h"

namespace glossix::client::qt {
namespace {

// Reads the UTF-16 units in place as QChar with the size passed, so the view need not end in a
// null.
QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// A box without a parent is application modal and centred on the screen.
QMessageBox::StandardButton Show(QMessageBox::Icon icon, const QString& caption, std::u16string_view text,
                                 QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, ToQString(text), buttons);
  box.setDefaultButton(QMessageBox::Ok);
  if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QString ApplicationTitle(const QString& programPath) {
  QString name = QFileInfo(programPath).fileName();
  // Cuts at the first dot, or keeps the whole name when there is none.
  name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
  return name.left(1) + name.mid(1).toLower();
}

void QtDialogs::ShowMessage(std::u16string_view text) {
  Show(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
}

bool QtDialogs::Confirm(std::u16string_view text) {
  return Show(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::Ok | QMessageBox::Cancel) ==
         QMessageBox::Ok;
}

void QtDialogs::ShowError(std::u16string_view text) {
  Show(QMessageBox::Critical, title_, text, QMessageBox::Ok);
}

bool QtDialogs::EditGroups(IGlossixService& service) { return GroupsDialog::Execute(service, *this, owner_); }

}  // namespace glossix::client::qt
