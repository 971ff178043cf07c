// The "Groups" dialog in Qt 6 Widgets: the list of groups, a name field and
// the buttons "Add", "Rename" and "Close", run by the toolkit-free TfrmGroups.
// The dialog owns its widgets, their adapters and the TfrmGroups; the service
// and the message dialogs belong to the caller and outlive the dialog.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "client/qt/QtControls.h"
#include "client/qt/QtListView.h"
#include "client/window/GroupsForm.h"

namespace glossix::client::qt {

class GroupsDialog : public QDialog {
 public:
  // Builds the dialog over `parent` (whose font it takes); the list is loaded
  // once the dialog is first shown.
  GroupsDialog(IGlossixService& service, IDialogs& dialogs, QWidget* parent = nullptr);
  ~GroupsDialog() override;

  // Runs the dialog modally until it is closed; true when it added or renamed a group.
  static bool Execute(IGlossixService& service, IDialogs& dialogs, QWidget* parent);

  TfrmGroups& Form() { return *form_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // Enter on a button presses it; elsewhere it adds or renames (TfrmGroups::EnterKey).
  // Escape closes, as in every dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class DialogWindow;
  void ShowEnterTarget();

  std::unique_ptr<QtListView> lvGroups_;
  std::unique_ptr<QtEdit> edtName_;
  std::unique_ptr<QtButton> btnAdd_, btnRename_, btnClose_;
  std::unique_ptr<IWindow> window_;
  std::unique_ptr<TfrmGroups> form_;
  bool shown_ = false;
};

}  // namespace glossix::client::qt
