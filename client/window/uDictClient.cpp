/*
 * Implements the Expressions window's logic over toolkit-neutral controls. Each bound event runs
 * its handler through Run, which sends errors to the error display. The proxy is made in
 * FormCreate and reached through Service. A load fills FExpressions and FoldTexts caches each
 * text's search fold in FFolded. ShowMatches filters by the search field into FShown, or in the
 * pair view into FShownPairs over the lazily built and sorted FPairs, and gives the grid a shared
 * rows object. SetMode, SetFiltering and UpdateButtons keep buttons and fields in step with the
 * mode.
 */
#include "client/window/uDictClient.h"

#include <algorithm>
#include <map>

#include "client/text/ExpressionText.h"
#include "client/text/TextFold.h"
#include "client/window/ErrorDisplay.h"
#include "client/window/ExpressionRows.h"
#include "client/window/FieldText.h"
#include "contract/CodePage.h"
#include "contract/Errors.h"

namespace glossix::client {
namespace {

// Both heading sets have four entries, one per grid column, indexed by column 0 to 3 in FormShow
// and ShowHeadings.
constexpr const char16_t* kHeadings[] = {u"id", u"gid", u"lang", u"expression"};
constexpr const char16_t* kPairHeadings[] = {u"id", u"group", u"Hungarian", u"English"};

// Absent elements would take no grid row and break the row-to-record match.
template <typename T>
std::vector<std::shared_ptr<T>> WithoutAbsent(std::vector<std::shared_ptr<T>> list) {
  // Erase-remove drops every null pointer, keeping the order: {a, null, b} becomes {a, b}.
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  return list;
}

// Stops the timer when the tick handler ends, also by an error, so a failing
// fetch is not repeated every interval.
class TimerStopper {
 public:
  explicit TimerStopper(ITimer& timer) : timer_(timer) {}
  ~TimerStopper() { timer_.Stop(); }

 private:
  ITimer& timer_;
};

}  // namespace

TfrmExp::TfrmExp(const TfrmExpControls& controls, IDialogs& dialogs, ServiceFactory makeService)
    : FControls(controls), FDialogs(dialogs), FMakeService(std::move(makeService)) {
  // Wraps a member handler in a callback that calls Run, so an exception from any bound handler
  // ends in the error display instead of leaving the control's callback.
  auto bind = [this](void (TfrmExp::*handler)()) { return [this, handler] { Run(handler); }; };
  FControls.edtId->SetOnChange(bind(&TfrmExp::edtExpressionChange));
  FControls.edtExpression->SetOnChange(bind(&TfrmExp::edtExpressionChange));
  FControls.cbxGroup->SetOnChange(bind(&TfrmExp::edtExpressionChange));
  FControls.cbxLanguage->SetOnChange(bind(&TfrmExp::edtExpressionChange));
  FControls.btnAdd->SetOnClick(bind(&TfrmExp::btnAddClick));
  FControls.btnModify->SetOnClick(bind(&TfrmExp::btnModifyClick));
  FControls.btnSave->SetOnClick(bind(&TfrmExp::btnSaveClick));
  FControls.btnCancel->SetOnClick(bind(&TfrmExp::btnCancelClick));
  FControls.btnDelete->SetOnClick(bind(&TfrmExp::btnDeleteClick));
  FControls.btnFilter->SetOnClick(bind(&TfrmExp::btnFilterClick));
  FControls.btnClearFilter->SetOnClick(bind(&TfrmExp::btnClearFilterClick));
  FControls.Exit1->SetOnClick(bind(&TfrmExp::Exit1Click));
  // EditGroups1 and edtSearch may be null; their events are bound only when they exist.
  if (FControls.EditGroups1) FControls.EditGroups1->SetOnClick(bind(&TfrmExp::EditGroups1Click));
  FControls.chgTimer->SetOnTimer(bind(&TfrmExp::chgTimerTimer));
  if (FControls.edtSearch) FControls.edtSearch->SetOnChange(bind(&TfrmExp::edtSearchChange));
}

// A std::exception goes through ShowException, which may stay silent; any other thrown type gets a
// fixed message.
void TfrmExp::Run(void (TfrmExp::*handler)()) {
  try {
    (this->*handler)();
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    FDialogs.ShowError(u"Unknown error.");
  }
}

void TfrmExp::ShowException(const std::exception& error) {
  if (auto text = ErrorDisplayText(error)) FDialogs.ShowError(*text);
}

IGlossixService& TfrmExp::Service() {
  // The message of a failed creation is raised again on every later use, so each handler reports
  // the original cause; before any creation the text is "No service proxy".
  if (!FService) throw Exception(FServiceError.empty() ? "No service proxy" : FServiceError);
  return *FService;
}

// ---- Handlers ----

void TfrmExp::FormCreate() {
  try {
    FService = FMakeService();
  } catch (const std::exception& e) {
    // Recorded before rethrowing, so the caller sees the error now and Service repeats it later.
    FServiceError = e.what();
    throw;
  }
  FFiltering = false;
}

void TfrmExp::FormShow() {
  // If this call throws, nothing below runs and the group list and grid keep what they showed.
  FGroups = WithoutAbsent(Service().getGroups());
  FControls.cbxGroup->Clear();
  // The empty first entry means no group: SelectedGroup maps entry i (i ≥ 1) to FGroups[i - 1],
  // which is why FindGroupIndex results get + 1 elsewhere.
  FControls.cbxGroup->Add(u"");
  // A heading row and one data row; ShowHeadings takes a non-empty cell (0, 0) as the sign that
  // this ran.
  FControls.sgExpressions->SetRowCount(2);
  for (int col = 0; col < 4; ++col) FControls.sgExpressions->SetCell(col, 0, (FPairView ? kPairHeadings : kHeadings)[col]);
  for (const auto& group : FGroups) FControls.cbxGroup->Add(WireTextToDisplay(group->group));
  LoadExpressions(-1, "");
  SetMode(emBrowse);
}

void TfrmExp::edtExpressionChange() {
  // Only while filtering do edits start the timer, so typing during Add or Modify never reloads
  // the list.
  if (FFiltering)
    FControls.chgTimer->Start();
  else
    FControls.chgTimer->Stop();
}

void TfrmExp::chgTimerTimer() {
  // The stopper's destructor stops the timer on every way out: the early return, the swallowed
  // error and the normal end, so one tick handles a batch of edits.
  TimerStopper stopAtEnd(*FControls.chgTimer);
  // The id filter needs a non-empty id and a language entry past entry 0; otherwise any selected
  // group or language entry reloads by group and language, e.g. id "12" with language entry 0
  // takes the group branch.
  if (!FControls.edtId->Text().empty() && FControls.cbxLanguage->ItemIndex() > 0) {
    // The filter by id shows no errors: a text that is no integer or a failed
    // call leaves the list as it is at that point.
    try {
      std::string lang = WideToAnsi(FControls.cbxLanguage->Text());
      std::optional<int32_t> id = FieldTextToInt(FControls.edtId->Text());
      if (!id) return;
      TExpressionPtr found = Service().getWordById(*id, lang);
      // The list is replaced only after the call succeeded; an unknown id (none found) leaves the
      // grid empty.
      FreeExpressions();
      if (found) FExpressions.push_back(found);
      FillGrid();
    } catch (...) {
    }
  } else if (FControls.cbxGroup->ItemIndex() >= 0 || FControls.cbxLanguage->ItemIndex() >= 0) {
    // The empty group entry gives none, so gid -1 is sent.
    TGroupPtr group = SelectedGroup();
    LoadExpressions(group ? group->id : -1, WideToAnsi(FControls.cbxLanguage->Text()));
  }
}

void TfrmExp::btnAddClick() {
  SetMode(emAdd);
  FControls.edtExpression->SetFocus();
}

void TfrmExp::btnModifyClick() {
  if (FPairView) {
    const ExpressionPair* pair = SelectedPair();
    // Without an English field the pair cannot be edited, so Modify does nothing.
    if (!pair || !FControls.edtEnglish) return;
    SetMode(emModify);
    FControls.edtId->SetText(IntToFieldText(pair->id));
    // FindGroupIndex gives -1 for a group not in the list, so + 1 selects the empty entry.
    FControls.cbxGroup->SetItemIndex(FindGroupIndex(pair->gid) + 1);
    FControls.edtExpression->SetText(pair->hu ? WireTextToDisplay(pair->hu->value) : u"");
    FControls.edtEnglish->SetText(pair->en ? WireTextToDisplay(pair->en->value) : u"");
    FControls.edtExpression->SetFocus();
    return;
  }
  TExpressionPtr expr = SelectedExpression();
  if (!expr) return;  // no record behind the selected row: nothing to open
  SetMode(emModify);
  UpdateEditControls();
  FControls.edtId->SetText(IntToFieldText(expr->id));
  FControls.cbxGroup->SetItemIndex(FindGroupIndex(expr->gid) + 1);
  FControls.cbxLanguage->SetItemIndex(FControls.cbxLanguage->IndexOf(TrimText(expr->lang)));
  FControls.edtExpression->SetText(WireTextToDisplay(expr->value));
  FControls.edtExpression->SetFocus();
}

void TfrmExp::btnSaveClick() {
  if (FPairView && FControls.edtEnglish) {
    SavePair();
    return;
  }
  // Checked below in display form, but saved in this wire form.
  std::u16string text = ExpressionTextToWire(FControls.edtExpression->Text());
  TGroupPtr group = SelectedGroup();
  if (!group) {
    FDialogs.ShowMessage(u"Select a group.");
    return;
  }
  // Rows without a language or a text cannot be listed, exported or mended
  // by language; the key of a modified row is the stored one, so only a new
  // row needs a language chosen.
  if (FMode == emAdd && TrimText(FControls.cbxLanguage->Text()).empty()) {
    FDialogs.ShowMessage(u"Choose a language.");
    return;
  }
  if (TrimText(FControls.edtExpression->Text()).empty()) {
    FDialogs.ShowMessage(u"Type an expression.");
    return;
  }
  // An empty id field, or one that is no integer, is sent as -1.
  int32_t id = FieldTextToInt(FControls.edtId->Text()).value_or(-1);
  // Read before the reload so the selection can return to this position when the saved record is
  // not shown.
  const int row = FControls.sgExpressions->Row();
  TExpressionPtr saved;
  if (FMode == emAdd) {
    std::string lang = WideToAnsi(FControls.cbxLanguage->Text());
    saved = Service().addExpression(id, lang, group->id, text);
  } else {
    // Modify sends the language trimmed; add sends it as typed.
    std::string lang = WideToAnsi(TrimText(FControls.cbxLanguage->Text()));
    saved = Service().modifyExpression(id, lang, group->id, text);
  }
  if (!saved) {
    FDialogs.ShowMessage(u"Expression not saved!");
    return;
  }
  FDialogs.ShowMessage(u"Saved (id:" + IntToFieldText(saved->id) + u", lang:" + saved->lang + u")");
  // Selects the saved record by id and trimmed language after the reload, else the row selected
  // before.
  LoadExpressionsAt(-1, "", {saved->id, TrimText(saved->lang), row});
  SetMode(emBrowse);
}

void TfrmExp::btnCancelClick() { SetMode(emBrowse); }

void TfrmExp::btnDeleteClick() {
  TExpressionPtr expr = SelectedExpression();
  if (!expr) return;  // no record behind the selected row: nothing to delete
  if (!FDialogs.Confirm(u"Are you soure?")) return;
  const int row = FControls.sgExpressions->Row();
  // A false result ends the handler with no message and no reload.
  if (!Service().deleteWord(expr->id, WideToAnsi(TrimText(expr->lang)))) return;
  FDialogs.ShowMessage(u"Row deleted.");
  // With no id the place falls back to the old row number.
  LoadExpressionsAt(-1, "", {std::nullopt, u"", row});  // the row after the deleted one takes its place
  UpdateButtons();
}

void TfrmExp::btnFilterClick() {
  SetFiltering(true);
  UpdateEditControls();
  UpdateButtons();
}

void TfrmExp::btnClearFilterClick() {
  SetFiltering(false);
  ClearEditFields();
  UpdateEditControls();
  UpdateButtons();
  // Drops the filter's result: the list with gid -1 and no language, as after a save or delete.
  LoadExpressions(-1, "");
  UpdateButtons();
}

void TfrmExp::Exit1Click() { FControls.window->Close(); }

void TfrmExp::SwitchService(ServiceFactory makeService) {
  FMakeService = std::move(makeService);
  // Everything from the old service is cleared before FormCreate, so when it or FormShow throws
  // the window stays empty and Service raises the new error.
  FService.reset();
  FServiceError.clear();
  SetFiltering(false);
  FGroups.clear();
  FControls.cbxGroup->Clear();
  FControls.cbxGroup->Add(u"");
  FreeExpressions();
  FillGrid();
  SetMode(emBrowse);
  FormCreate();
  FormShow();
}

void TfrmExp::EditGroups1Click() {
  // A true result from the dialog means the groups changed.
  if (FDialogs.EditGroups(Service())) ReloadGroups();
}

void TfrmExp::edtSearchChange() {
  ShowMatches();
  UpdateButtons();
}

void TfrmExp::edtSearchEscape() {
  if (FControls.edtSearch) FControls.edtSearch->SetText(u"");
}

void TfrmExp::EnterKey() {
  // Save is disabled while filtering, so Enter then does nothing.
  if ((FMode == emAdd || FMode == emModify) && FControls.btnSave->Enabled()) btnSaveClick();
}

void TfrmExp::SavePair() {
  TGroupPtr group = SelectedGroup();
  if (!group) {
    FDialogs.ShowMessage(u"Select a group.");
    return;
  }
  const std::u16string hu = FControls.edtExpression->Text(), en = FControls.edtEnglish->Text();
  const int row = FControls.sgExpressions->Row();
  if (FMode == emAdd) {
    // Adding a pair needs both texts; the English row is added under the id that the Hungarian add
    // returned, so both rows share it.
    if (TrimText(hu).empty() || TrimText(en).empty()) {
      FDialogs.ShowMessage(u"Type the Hungarian and the English text.");
      return;
    }
    const int32_t id = FieldTextToInt(FControls.edtId->Text()).value_or(-1);
    TExpressionPtr first = Service().addExpression(id, "HU", group->id, ExpressionTextToWire(hu));
    if (!first) {
      FDialogs.ShowMessage(u"Expression not saved!");
      return;
    }
    std::u16string message = u"Saved (id:" + IntToFieldText(first->id) + u", lang:HU";
    try {
      TExpressionPtr second = Service().addExpression(first->id, "EN", group->id, ExpressionTextToWire(en));
      // Gives "Saved (id:N, lang:HU, EN)", or "Saved (id:N, lang:HU), but not the English row."
      // when the English add returns none.
      message += second ? u", EN)" : u"), but not the English row.";
    } catch (const std::exception& e) {
      message += u"), but not the English row: " + ErrorDisplayText(e).value_or(u"");
    }
    FDialogs.ShowMessage(message);
    LoadExpressionsAt(-1, "", {first->id, u"", row});
    SetMode(emBrowse);
    return;
  }
  const std::optional<int32_t> id = FieldTextToInt(FControls.edtId->Text());
  // PairsOf gives one pair per id, so at most one pair matches the id field.
  MakePairs();
  const ExpressionPair* pair = nullptr;
  for (const ExpressionPair& p : *FPairs)
    if (id && p.id == *id) pair = &p;
  // An empty id field or an id not in the held list ends silently.
  if (!pair) return;
  struct Half {
    const char* lang;
    const std::u16string& text;
    TExpressionPtr stored;
  };
  const Half halves[] = {{"HU", hu, pair->hu}, {"EN", en, pair->en}};
  // A stored row keeps a text; a language without a row gets one when typed.
  for (const Half& half : halves)
    if (half.stored && TrimText(half.text).empty()) {
      FDialogs.ShowMessage(u"Type an expression.");
      return;
    }
  const int32_t pairId = pair->id;
  std::u16string langs;
  for (const Half& half : halves) {
    // An empty half with no stored row is skipped: a pair with only a Hungarian row and an empty
    // English field saves the Hungarian row alone and the message says "lang:HU".
    if (!half.stored && TrimText(half.text).empty()) continue;
    const std::u16string wire = ExpressionTextToWire(half.text);
    // A stored row is modified under its own trimmed language; a new row is added under HU or EN
    // with the pair's id.
    TExpressionPtr saved = half.stored
                               ? Service().modifyExpression(pairId, WideToAnsi(TrimText(half.stored->lang)), group->id, wire)
                               : Service().addExpression(pairId, half.lang, group->id, wire);
    // A none result stops the loop with no reload; a half saved before it stays saved.
    if (!saved) {
      FDialogs.ShowMessage(u"Expression not saved!");
      return;
    }
    langs += (langs.empty() ? u"" : u", ") + AnsiToWide(half.lang);
  }
  FDialogs.ShowMessage(u"Saved (id:" + IntToFieldText(pairId) + u", lang:" + langs + u")");
  // The pair view matches the place by id only, so the language is left empty.
  LoadExpressionsAt(-1, "", {pairId, u"", row});
  SetMode(emBrowse);
}

const ExpressionPair* TfrmExp::SelectedPair() const {
  // Grid row 0 holds the headings: data row r is FShownPairs[r - 1], a position in *FPairs.
  const int index = FControls.sgExpressions->Row() - 1;
  if (!FPairView || !FPairs || index < 0 || index >= static_cast<int>(FShownPairs.size())) return nullptr;
  return &(*FPairs)[FShownPairs[static_cast<size_t>(index)]];
}

void TfrmExp::ShowPairsView() {
  if (FMode != emBrowse) SetMode(emBrowse);
  FPairView = true;
  ShowHeadings();
  ShowMatches();
  UpdateButtons();
}

void TfrmExp::ShowRowsView() {
  if (FMode != emBrowse) SetMode(emBrowse);
  FPairView = false;
  ShowHeadings();
  ShowMatches();
  UpdateButtons();
}

void TfrmExp::SortPairsBy(int column) {
  if (column < 0 || column > 3) return;
  // The same column again flips the direction; another column starts ascending, e.g. column 2
  // clicked twice sorts ascending, then descending.
  FSortAscending = column == FSortColumn ? !FSortAscending : true;
  FSortColumn = column;
  // Forces MakePairs to rebuild in the new order; in the rows view that waits until the pair view
  // is shown.
  FPairsMade = false;
  if (FPairView) ShowMatches();
}

void TfrmExp::EscapeKey() {
  if ((FMode == emAdd || FMode == emModify) && FControls.btnCancel->Enabled()) btnCancelClick();
}

// ---- State ----

void TfrmExp::SetMode(TEditMode mode) {
  FMode = mode;
  if (mode == emBrowse) ClearEditFields();
  UpdateButtons();
  UpdateEditControls();
}

void TfrmExp::SetFiltering(bool on) {
  FFiltering = on;
  FControls.btnFilter->SetEnabled(!on);
  FControls.btnClearFilter->SetEnabled(on);
}

void TfrmExp::UpdateButtons() {
  const bool editing = FMode == emAdd || FMode == emModify;
  // Save and Cancel only while adding or modifying and not filtering; Add and Modify only in
  // browse mode, in the pair view only with an English field, and Modify only with a row shown;
  // Delete follows Modify and is off in the pair view.
  FControls.btnSave->SetEnabled(editing && !FFiltering);
  FControls.btnCancel->SetEnabled(FControls.btnSave->Enabled());
  const bool pairsEditable = FControls.edtEnglish != nullptr;
  FControls.btnAdd->SetEnabled(FMode == emBrowse && !FFiltering && (!FPairView || pairsEditable));
  FControls.btnModify->SetEnabled(FMode == emBrowse && !FFiltering &&
                           (FPairView ? pairsEditable && !FShownPairs.empty() : !FShown.empty()));
  FControls.btnDelete->SetEnabled(FControls.btnModify->Enabled() && !FFiltering && !FPairView);
  FControls.btnFilter->SetEnabled(!editing && !FFiltering);
  FControls.btnClearFilter->SetEnabled(!editing && FFiltering);
}

void TfrmExp::UpdateEditControls() {
  // Filtering opens the edit group for typing criteria; outside filtering, id and language open
  // only when adding, so a modified record keeps its key.
  const bool open = FMode == emAdd || FMode == emModify || FFiltering;
  for (IControl* control : FControls.gbExpEdit->Controls()) control->SetEnabled(open);
  if (!FFiltering) {
    FControls.edtId->SetEnabled(FMode == emAdd);
    FControls.cbxLanguage->SetEnabled(FControls.edtId->Enabled());
  }
  // The English field opens only in the pair view while adding or modifying.
  if (FControls.edtEnglish) FControls.edtEnglish->SetEnabled(FPairView && (FMode == emAdd || FMode == emModify));
}

void TfrmExp::ClearEditFields() {
  FControls.edtId->SetText(u"");
  FControls.edtExpression->SetText(u"");
  FControls.cbxGroup->SetItemIndex(0);
  FControls.cbxLanguage->SetItemIndex(0);
  if (FControls.edtEnglish) FControls.edtEnglish->SetText(u"");
}

// ---- List ----

void TfrmExp::FreeExpressions() {
  // The held records and everything derived from them (pairs, folds, shown rows) are dropped
  // together, so none refers to the old list.
  FExpressions.clear();
  FPairs.reset();
  FPairsMade = false;
  FShownPairs.clear();
  FShownPairs.clear();
  FFolded.clear();
  FShown.clear();
}

void TfrmExp::LoadExpressions(int32_t gid, const std::string& lang) {
  FreeExpressions();
  FExpressions = WithoutAbsent(Service().getWordsByGroupId(gid, lang));
  FillGrid();
}

void TfrmExp::LoadExpressionsAt(int32_t gid, const std::string& lang, const Place& place) {
  FreeExpressions();
  FExpressions = WithoutAbsent(Service().getWordsByGroupId(gid, lang));
  // Unlike LoadExpressions, this folds and shows with the place instead of going through FillGrid.
  FoldTexts();
  ShowMatches(place);
}

void TfrmExp::FillGrid() {
  FoldTexts();
  ShowMatches();
}

// Folding here, once per list, keeps a keystroke in the search to one pass of
// substring look-ups over the held rows.
void TfrmExp::FoldTexts() {
  // The pairs copy the folded texts, so a new fold makes them stale.
  FPairs.reset();
  FPairsMade = false;
  FShownPairs.clear();
  FFolded.clear();
  FFolded.reserve(FExpressions.size());
  // FFolded[i] belongs to FExpressions[i]; ShowMatches relies on equal sizes.
  for (const TExpressionPtr& e : FExpressions) FFolded.push_back(FoldForSearch(WireTextToDisplay(e->value)));
}

void TfrmExp::ShowHeadings() {
  // An empty cell (0, 0) means FormShow has not run yet.
  if (FControls.sgExpressions->Cell(0, 0).empty()) return;  // no list shown yet: FormShow writes them
  for (int col = 0; col < 4; ++col) FControls.sgExpressions->SetCell(col, 0, (FPairView ? kPairHeadings : kHeadings)[col]);
}

void TfrmExp::MakePairs() {
  if (FPairsMade) return;
  // A new vector: a grid may still show the old one.
  FPairs = std::make_shared<std::vector<ExpressionPair>>(PairsOf(FExpressions, FFolded));
  std::map<int32_t, std::u16string> names;
  // emplace keeps the first name when two groups share an id.
  for (const TGroupPtr& group : FGroups) names.emplace(group->id, WireTextToDisplay(group->group));
  SortPairs(*FPairs, FSortColumn, FSortAscending, names);
  FPairsMade = true;
}

// The grid reads the records themselves; it keeps them for as long as it shows them.
void TfrmExp::ShowMatches(const std::optional<Place>& place) {
  // Without a search field the search is empty and every row shows.
  const SearchText search(FControls.edtSearch ? FControls.edtSearch->Text() : std::u16string());
  if (FPairView) {
    // A pair matches when either of its texts does; the sorted order stays.
    MakePairs();
    const std::vector<ExpressionPair>& pairs = *FPairs;
    std::vector<uint32_t> shown;
    // Reserves the whole size only when every pair will show.
    shown.reserve(search.Empty() ? pairs.size() : 0);
    for (size_t i = 0; i < pairs.size(); ++i)
      if (search.Empty() || search.FoundIn(pairs[i].huFolded) || search.FoundIn(pairs[i].enFolded))
        shown.push_back(static_cast<uint32_t>(i));
    const size_t count = shown.size();
    std::map<int32_t, std::u16string> names;
    for (const TGroupPtr& group : FGroups) names.emplace(group->id, WireTextToDisplay(group->group));
    // Emptied in the pair view, so SelectedExpression finds no record behind a row.
    FShown.clear();
    FShownPairs = shown;
    // The rows hold FPairs' vector, so the grid keeps it alive after MakePairs replaces FPairs.
    auto rows = std::make_shared<PairRows>(FPairs, std::move(shown), std::move(names));
    if (!place) {
      FControls.sgExpressions->ShowRows(std::move(rows));
    } else {
      // At least data row 1; when the place's id is shown, its position + 1, e.g. position 4
      // selects row 5.
      int row = std::max(place->row, 1);
      for (size_t i = 0; place->id && i < FShownPairs.size(); ++i)
        if (pairs[FShownPairs[i]].id == *place->id) {
          row = static_cast<int>(i) + 1;
          break;
        }
      FControls.sgExpressions->ShowRowsAt(std::move(rows), row);
    }
    if (FControls.stRows) {
      // Singular only for one row with no search: "1 pair", "3 pairs", "1 of 5 pairs".
      const std::u16string noun = count == 1 && search.Empty() ? u" pair" : u" pairs";
      FControls.stRows->SetText(IntToFieldText(static_cast<int32_t>(count)) +
                         (search.Empty() ? u"" : u" of " + IntToFieldText(static_cast<int32_t>(pairs.size()))) + noun);
    }
    return;
  }
  // When the folds are out of step with the list, the search is ignored and every held row shows.
  if (search.Empty() || FFolded.size() != FExpressions.size()) {
    FShown = FExpressions;
  } else {
    FShown.clear();
    for (size_t i = 0; i < FExpressions.size(); ++i)
      if (search.FoundIn(FFolded[i])) FShown.push_back(FExpressions[i]);
  }
  auto rows = std::make_shared<ExpressionRows>(FShown);
  if (!place) {
    FControls.sgExpressions->ShowRows(std::move(rows));
  } else {
    int row = std::max(place->row, 1);
    for (size_t i = 0; place->id && i < FShown.size(); ++i)
      if (FShown[i]->id == *place->id && TrimText(FShown[i]->lang) == place->lang) {
        row = static_cast<int>(i) + 1;
        break;
      }
    FControls.sgExpressions->ShowRowsAt(std::move(rows), row);
  }
  if (FControls.stRows) {
    const std::u16string shown = IntToFieldText(static_cast<int32_t>(FShown.size()));
    const std::u16string noun = FShown.size() == 1 && search.Empty() ? u" row" : u" rows";
    FControls.stRows->SetText(search.Empty() ? shown + noun
                                      : shown + u" of " + IntToFieldText(static_cast<int32_t>(FExpressions.size())) + noun);
  }
}

int TfrmExp::FindGroupIndex(int32_t gid) const {
  for (size_t i = 0; i < FGroups.size(); ++i)
    if (FGroups[i]->id == gid) return static_cast<int>(i);
  // -1 when no held group has the id.
  return -1;
}

void TfrmExp::ReloadGroups() {
  // Fetched before anything is replaced: a failed call leaves the list as it was.
  TArrayOfGroup groups = WithoutAbsent(Service().getGroups());
  // Read before FGroups is replaced, because SelectedGroup indexes it.
  const TGroupPtr selected = SelectedGroup();
  const int position = FControls.cbxGroup->ItemIndex();
  FGroups = std::move(groups);
  FControls.cbxGroup->Clear();
  FControls.cbxGroup->Add(u"");
  for (const auto& group : FGroups) FControls.cbxGroup->Add(WireTextToDisplay(group->group));
  // Setting the position is no user pick, so a running filter is not triggered.
  FControls.cbxGroup->SetItemIndex(selected ? FindGroupIndex(selected->id) + 1 : position);
}

TExpressionPtr TfrmExp::SelectedExpression() const {
  const int index = FControls.sgExpressions->Row() - 1;
  // The heading row and positions past the shown rows give none.
  if (index < 0 || index >= static_cast<int>(FShown.size())) return nullptr;
  return FShown[index];
}

TGroupPtr TfrmExp::SelectedGroup() const {
  const int position = FControls.cbxGroup->ItemIndex();
  // Entry 0 and entries past the groups give none; entry 3 gives FGroups[2].
  if (position < 1 || position > static_cast<int>(FGroups.size())) return nullptr;
  return FGroups[position - 1];
}

}  // namespace glossix::client
