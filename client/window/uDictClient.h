// TfrmExp: the Expressions window's state and handlers, free of any toolkit.
// It talks to its controls and dialogs through the interfaces in Controls.h and
// Dialogs.h (owned by the toolkit adapter, which outlives the window logic) and
// to the dictionary through one IGlossixService proxy that it owns for its life.
// It owns the records in FGroups and FExpressions.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/window/Controls.h"
#include "client/window/Dialogs.h"
#include "client/window/PairRows.h"
#include "contract/IGlossixSrvc.h"

namespace glossix::client {

enum TEditMode : uint8_t { emBrowse = 0, emAdd = 1, emModify = 2 };

using ServiceFactory = std::function<std::shared_ptr<IGlossixService>()>;

class TfrmExp {
 public:
  // Where the grid's selection goes after a reload: the row of record
  // (id, lang) when it is shown, else data row `row`.
  struct Place {
    std::optional<int32_t> id;
    std::u16string lang;
    int row = 1;
  };
  // Binds the controls' events to the handlers; every bound event runs its
  // handler through Run, so no error ever leaves a control's callback.
  // `makeService` is called once, by FormCreate.
  TfrmExp(const TfrmExpControls& controls, IDialogs& dialogs, ServiceFactory makeService);
  TfrmExp(const TfrmExp&) = delete;
  TfrmExp& operator=(const TfrmExp&) = delete;

  // Runs one handler; an error that leaves it goes to the error display.
  void Run(void (TfrmExp::*handler)());
  // The error display: a message box unless the error is a silent abort.
  void ShowException(const std::exception& error);

  // Event handlers. Each raises the errors of the service calls it makes.
  void FormCreate();
  void FormShow();
  void edtExpressionChange();
  void chgTimerTimer();
  void btnAddClick();
  void btnModifyClick();
  void btnSaveClick();
  void btnCancelClick();
  void btnDeleteClick();
  void btnFilterClick();
  void btnClearFilterClick();
  void Exit1Click();
  // Another service: a proxy from `makeService` replaces the current one, the
  // groups and the list are loaded from it and the window is in browse mode,
  // not filtering. What the previous service gave is gone from the window
  // first, so a failed call leaves it empty. Raises the errors of the calls.
  void SwitchService(ServiceFactory makeService);
  // Opens the Groups dialog; after a change there, reloads the group list.
  void EditGroups1Click();
  // The search field: the grid shows the held rows whose text contains what
  // is typed, ignoring case and accents; no service call.
  void edtSearchChange();
  // Escape in the search field: empties it, so every held row shows again.
  void edtSearchEscape();
  // Enter and Escape in the window: while adding or modifying, Save and
  // Cancel (when enabled); nothing otherwise.
  void EnterKey();
  void EscapeKey();
  // "View" > "Pairs" on and off: one grid row per expression id (id, group
  // name, Hungarian, English), or the rows of the list; an edit in progress
  // is cancelled. In the pair view Add and Modify edit both texts of a pair
  // (edtExpression the Hungarian, edtEnglish the English) and its group;
  // Delete waits for the rows view.
  void ShowPairsView();
  void ShowRowsView();
  // A click on the heading of grid column `column` (1 to 3) in the pair
  // view: sorts by it, the other way round on the second click.
  void SortPairsBy(int column);

  // State operations; none calls the service.
  void SetMode(TEditMode mode);
  void SetFiltering(bool on);
  void UpdateButtons();
  void UpdateEditControls();
  void ClearEditFields();

  // List operations.
  void FreeExpressions();
  void LoadExpressions(int32_t gid, const std::string& lang);
  // LoadExpressions with the selection put at `place` (after a save or delete).
  void LoadExpressionsAt(int32_t gid, const std::string& lang, const Place& place);
  // Shows the held list anew: folds its texts for the search once, then ShowMatches.
  void FillGrid();
  // Shows the held rows that the search text matches (all when it is empty),
  // with data row 1 selected, or at `place` keeping the rows in view; the
  // status bar's count follows.
  void ShowMatches(const std::optional<Place>& place = std::nullopt);
  int FindGroupIndex(int32_t gid) const;
  // Fetches the groups again and refills the group list, keeping the selected
  // group (by id); mode, fields and grid stay as they are.
  void ReloadGroups();

  TEditMode Mode() const { return FMode; }
  bool PairView() const { return FPairView; }
  bool Filtering() const { return FFiltering; }
  const TArrayOfGroup& Groups() const { return FGroups; }
  const TArrayOfExpression& Expressions() const { return FExpressions; }
  // The records behind the grid's rows: the held ones that the search matches.
  const TArrayOfExpression& Shown() const { return FShown; }

 private:
  // The proxy; raises the error of its creation when FormCreate failed.
  IGlossixService& Service();
  // The record of the grid's selected row, or none when the list holds none.
  TExpressionPtr SelectedExpression() const;
  // The group of the selected group entry, or none for the empty entry.
  TGroupPtr SelectedGroup() const;
  // FoldForSearch of every held text, into FFolded.
  void FoldTexts();
  // The heading row of the current view, once FormShow has written one.
  void ShowHeadings();
  // The pairs of the held list, sorted, unless they are so already.
  void MakePairs();
  // Save in the pair view. Adding: both texts, two addExpression calls (the
  // English one with the new id); when the second fails the first stays and
  // the message says so. Modifying: modifyExpression for each stored row,
  // addExpression under the id for a language typed that has none.
  void SavePair();
  // The pair of the grid's selected row in the pair view, or none.
  const ExpressionPair* SelectedPair() const;

  TfrmExpControls FControls;
  IDialogs& FDialogs;
  ServiceFactory FMakeService;
  std::string FServiceError;

  TEditMode FMode = emBrowse;
  std::shared_ptr<IGlossixService> FService;
  TArrayOfGroup FGroups;
  TArrayOfExpression FExpressions;
  std::vector<std::u16string> FFolded;  // FoldForSearch of each held text, in FExpressions' order
  TArrayOfExpression FShown;
  bool FPairView = false;
  std::shared_ptr<std::vector<ExpressionPair>> FPairs;  // made from the held list on demand
  bool FPairsMade = false;
  std::vector<uint32_t> FShownPairs;  // positions in *FPairs of the grid's rows
  int FSortColumn = 2;  // Hungarian
  bool FSortAscending = true;
  bool FFiltering = false;
};

}  // namespace glossix::client
