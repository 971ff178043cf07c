/*
 * Drives the Groups dialog. Each control event runs its handler through Run, which turns an
 * escaping exception into an error message. The handlers read the name field and check it against
 * the cached list FGroups. They then call the service and, on success, reload the list from the
 * service with the saved group selected. FGroups holds the non-null groups in the list view's row
 * order, so a row index maps straight to a group, and FChanged records that a group was added or
 * renamed.
 */
#include "client/window/GroupsForm.h"

#include <algorithm>

#include "client/text/ExpressionText.h"
#include "client/text/TextFold.h"
#include "client/window/ErrorDisplay.h"
#include "client/window/FieldText.h"

namespace glossix::client {

TfrmGroups::TfrmGroups(const TfrmGroupsControls& controls, IDialogs& dialogs, IGlossixService& service)
    : FControls(controls), FDialogs(dialogs), FService(service) {
  // Wrapping each handler in Run means its exceptions end in the error display instead of leaving
  // the control's callback.
  auto bind = [this](void (TfrmGroups::*handler)()) { return [this, handler] { Run(handler); }; };
  FControls.lvGroups->SetOnChange(bind(&TfrmGroups::lvGroupsChange));
  FControls.btnAdd->SetOnClick(bind(&TfrmGroups::btnAddClick));
  FControls.btnRename->SetOnClick(bind(&TfrmGroups::btnRenameClick));
  FControls.btnClose->SetOnClick(bind(&TfrmGroups::btnCloseClick));
}

void TfrmGroups::Run(void (TfrmGroups::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& e) {
    // A silent abort gives no text, so nothing is shown.
    if (auto text = ErrorDisplayText(e)) FDialogs.ShowError(*text);
  } catch (...) {
    FDialogs.ShowError(u"Unknown error.");
  }
}

// ---- Handlers ----

void TfrmGroups::FormShow() {
  UpdateButtons();
  // No id, so no group is selected and the name field keeps its text.
  LoadGroups(std::nullopt);
}

void TfrmGroups::lvGroupsChange() {
  // When the selection is cleared, the name field keeps its text and only Rename's state changes.
  if (TGroupPtr group = SelectedGroup()) FControls.edtName->SetText(WireTextToDisplay(group->group));
  UpdateButtons();
}

void TfrmGroups::btnAddClick() {
  std::optional<std::u16string> name = NameToSend();
  // Passing no id for an add means every existing group counts as a clash.
  if (!name || NameTaken(*name, std::nullopt)) return;
  AfterSave(FService.addGroup(*name));
}

void TfrmGroups::btnRenameClick() {
  TGroupPtr group = SelectedGroup();
  if (!group) {
    FDialogs.ShowMessage(u"Select a group.");
    return;
  }
  std::optional<std::u16string> name = NameToSend();
  // The selected group is left out of the check, so changing only the case of its own name is
  // allowed.
  if (!name || NameTaken(*name, group->id)) return;
  AfterSave(FService.modifyGroup(group->id, *name));
}

void TfrmGroups::btnCloseClick() { FControls.window->Close(); }

void TfrmGroups::EnterKey() {
  if (SelectedGroup())
    btnRenameClick();
  else
    btnAddClick();
}

// ---- List and state ----

void TfrmGroups::LoadGroups(std::optional<int32_t> selectId) {
  // Fetched before anything is replaced: a failed call leaves the list as it was.
  TArrayOfGroup groups = FService.getGroups();
  // Null entries are dropped so that every list row has a group behind it and SelectedGroup can
  // index FGroups by row.
  groups.erase(std::remove(groups.begin(), groups.end(), nullptr), groups.end());
  FGroups = std::move(groups);
  FControls.lvGroups->Clear();
  int selected = -1;
  for (size_t i = 0; i < FGroups.size(); ++i) {
    FControls.lvGroups->AddRow({IntToFieldText(FGroups[i]->id), WireTextToDisplay(FGroups[i]->group)});
    // If ids repeat, only the first match is selected.
    if (selectId && selected < 0 && FGroups[i]->id == *selectId) selected = static_cast<int>(i);
  }
  // The program's selection raises no lvGroupsChange, so the name field is filled here.
  FControls.lvGroups->SetItemIndex(selected);
  if (selected >= 0) FControls.edtName->SetText(WireTextToDisplay(FGroups[selected]->group));
  UpdateButtons();
}

void TfrmGroups::UpdateButtons() { FControls.btnRename->SetEnabled(SelectedGroup() != nullptr); }

TGroupPtr TfrmGroups::SelectedGroup() const {
  const int index = FControls.lvGroups->ItemIndex();
  // An index beyond FGroups gives no group instead of reading out of range.
  if (index < 0 || index >= static_cast<int>(FGroups.size())) return nullptr;
  return FGroups[index];
}

std::optional<std::u16string> TfrmGroups::NameToSend() {
  std::u16string name = TrimText(FControls.edtName->Text());
  if (name.empty()) {
    FDialogs.ShowMessage(u"Enter a group name.");
    return std::nullopt;
  }
  // The wire form is what both the clash check and the service receive.
  return ExpressionTextToWire(name);
}

bool TfrmGroups::NameTaken(const std::u16string& wireName, std::optional<int32_t> renamed) {
  // The new name makes the same wire-to-display trip as the stored names, so both sides of the
  // comparison went through the same conversion.
  const std::u16string folded = FoldCase(WireTextToDisplay(wireName));
  for (const TGroupPtr& group : FGroups) {
    // An empty `renamed` equals no id, so then every group is checked.
    if (group->id == renamed) continue;
    const std::u16string name = WireTextToDisplay(group->group);
    if (FoldCase(name) != folded) continue;
    FDialogs.ShowMessage(u"Group " + IntToFieldText(group->id) + u" has the name \"" + name + u"\" already.");
    return true;
  }
  return false;
}

void TfrmGroups::AfterSave(const TGroupPtr& saved) {
  if (!saved) {
    // A null answer means nothing was saved; the list and FChanged stay as they were.
    FDialogs.ShowMessage(u"Group not saved!");
    return;
  }
  FChanged = true;
  // FChanged is set before the reload, so it holds even if getGroups then throws; the list is
  // rebuilt from the service rather than patched.
  LoadGroups(saved->id);
}

}  // namespace glossix::client
