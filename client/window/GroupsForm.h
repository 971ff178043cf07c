// TfrmGroups: the "Groups" dialog's state and handlers, free of any toolkit.
// It lists the dictionary's groups and adds or renames one through the
// IGlossixService it is given; the service, the controls (window/ListView.h,
// window/Controls.h) and the dialogs all belong to the caller and outlive it.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "client/window/Controls.h"
#include "client/window/Dialogs.h"
#include "client/window/ListView.h"
#include "contract/IGlossixSrvc.h"

namespace glossix::client {

// Every control of the Groups dialog, by its name in the layout.
struct TfrmGroupsControls {
  IWindow* window = nullptr;  // the dialog; closing it ends its modal run
  IListView* lvGroups = nullptr;  // columns: id, name
  IEdit* edtName = nullptr;
  IButton* btnAdd = nullptr;
  IButton* btnRename = nullptr;
  IButton* btnClose = nullptr;
};

class TfrmGroups {
 public:
  // Characters that the database column groups.groupname holds (packaging/share/schema.sql);
  // the toolkit adapter limits typing in the name field to it.
  static constexpr int kNameMaxChars = 100;

  // Binds the controls' events to the handlers; every bound event runs its
  // handler through Run.
  TfrmGroups(const TfrmGroupsControls& controls, IDialogs& dialogs, IGlossixService& service);
  TfrmGroups(const TfrmGroups&) = delete;
  TfrmGroups& operator=(const TfrmGroups&) = delete;

  // Runs one handler; an error that leaves it goes to the error display, as
  // in the Expressions window.
  void Run(void (TfrmGroups::*handler)());

  // Event handlers. Each raises the errors of the service calls it makes.
  void FormShow();        // lists the groups, none selected
  void lvGroupsChange();  // the user's selection: its name into the name field
  void btnAddClick();     // addGroup with the trimmed name, unless another group has it
  void btnRenameClick();  // modifyGroup of the selected group with the trimmed name, likewise
  void btnCloseClick();
  // Enter in the list or the name field: renames while a group is selected,
  // adds otherwise.
  void EnterKey();

  // Replaces the list with the service's groups and selects the one with id
  // `selectId` (its name goes into the name field), or none.
  void LoadGroups(std::optional<int32_t> selectId);
  // "Rename" is enabled while a group is selected; "Add" and "Close" always are.
  void UpdateButtons();

  // True once a group was added or renamed: the caller's group list is stale.
  bool Changed() const { return FChanged; }
  const TArrayOfGroup& Groups() const { return FGroups; }
  // The group of the selected row, or none.
  TGroupPtr SelectedGroup() const;

 private:
  // The name field's text, trimmed, as wire text; none (after a message) when
  // nothing is left of it.
  std::optional<std::u16string> NameToSend();
  // Group names stay unique, ignoring case, because files and glossix name
  // groups by them: true (after a message) when a group other than `renamed`
  // has the name already, as far as the list shows.
  bool NameTaken(const std::u16string& wireName, std::optional<int32_t> renamed);
  // What follows an addGroup or modifyGroup answer.
  void AfterSave(const TGroupPtr& saved);

  TfrmGroupsControls FControls;
  IDialogs& FDialogs;
  IGlossixService& FService;
  TArrayOfGroup FGroups;
  bool FChanged = false;
};

}  // namespace glossix::client
