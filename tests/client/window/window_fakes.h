// In-memory controls with the behaviours the window logic relies on, dialogs
// that tests answer, a timer on a virtual clock, and an in-memory dictionary
// service whose calls can be made to fail. Used by the window and dialog
// logic tests, which run without any display.
#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "client/window/Controls.h"
#include "client/window/Dialogs.h"
#include "client/window/GroupsForm.h"
#include "client/window/ListView.h"
#include "client/window/uDictClient.h"
#include "contract/CodePage.h"
#include "contract/Errors.h"
#include "contract/IGlossixSrvc.h"

namespace glossix::client::test {

// The control that the program gave the focus last (none at first).
inline const IControl*& FocusOwner() {
  static const IControl* owner = nullptr;
  return owner;
}

// The enabled state of any control kind; controls start enabled.
template <typename Kind>
class FakeControlOf : public Kind {
 public:
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  void SetFocus() override { FocusOwner() = this; }

 private:
  bool enabled_ = true;
};
using FakeLabel = FakeControlOf<IControl>;

class FakeEdit : public FakeControlOf<IEdit> {
 public:
  std::u16string Text() const override { return text_; }
  void SetText(std::u16string_view text) override {
    if (text_ == text) return;
    text_ = text;
    if (onChange_) onChange_();
  }
  void SetOnChange(Callback onChange) override { onChange_ = std::move(onChange); }
  // What the user does: each typed character is one change.
  void Type(std::u16string_view text) {
    for (char16_t c : text) SetText(text_ + c);
  }
  void Erase() { SetText(u""); }

 private:
  std::u16string text_;
  Callback onChange_;
};

inline char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

class FakeDropDownList : public FakeControlOf<IDropDownList> {
 public:
  void Clear() override {
    items_.clear();
    index_ = -1;
  }
  void Add(std::u16string_view text) override { items_.emplace_back(text); }
  int Count() const override { return static_cast<int>(items_.size()); }
  int ItemIndex() const override { return index_; }
  void SetItemIndex(int index) override { index_ = index >= 0 && index < Count() ? index : -1; }
  std::u16string ItemText(int index) const override {
    return index >= 0 && index < Count() ? items_[index] : u"";
  }
  int IndexOf(std::u16string_view text) const override {
    for (int i = 0; i < Count(); ++i) {
      const auto& item = items_[i];
      if (item.size() == text.size() &&
          std::equal(item.begin(), item.end(), text.begin(),
                     [](char16_t a, char16_t b) { return FoldAscii(a) == FoldAscii(b); }))
        return i;
    }
    return -1;
  }
  void SetOnChange(Callback onChange) override { onChange_ = std::move(onChange); }
  // What the user does: picking an entry selects it and reports it.
  void Pick(int index) {
    SetItemIndex(index);
    if (onChange_) onChange_();
  }
  std::vector<std::u16string> Items() const { return items_; }

 private:
  std::vector<std::u16string> items_;
  int index_ = -1;
  Callback onChange_;
};

class FakeGrid : public IStringGrid {
 public:
  int RowCount() const override { return rows_; }
  void SetRowCount(int rows) override {
    for (auto it = cells_.begin(); it != cells_.end();)
      it = it->first.second >= rows ? cells_.erase(it) : std::next(it);
    rows_ = rows;
    if (row_ >= rows_) row_ = rows_ - 1;
  }
  std::u16string Cell(int col, int row) const override {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? u"" : it->second;
  }
  void SetCell(int col, int row, std::u16string_view text) override { cells_[{col, row}] = text; }
  int Row() const override { return row_; }
  void SetRow(int row) override { row_ = std::clamp(row, 1, std::max(rows_ - 1, 1)); }
  void SelectRow(int row) { row_ = row; }
  std::vector<std::u16string> RowTexts(int row) const {
    return {Cell(0, row), Cell(1, row), Cell(2, row), Cell(3, row)};
  }

 private:
  std::map<std::pair<int, int>, std::u16string> cells_;
  int rows_ = 2;
  int row_ = 1;
};

class FakeListView : public FakeControlOf<IListView> {
 public:
  void Clear() override {
    rows_.clear();
    index_ = -1;
  }
  void AddRow(const std::vector<std::u16string>& cells) override { rows_.push_back(cells); }
  int Count() const override { return static_cast<int>(rows_.size()); }
  int ItemIndex() const override { return index_; }
  void SetItemIndex(int index) override { index_ = index >= 0 && index < Count() ? index : -1; }
  std::u16string Cell(int row, int col) const override {
    if (row < 0 || row >= Count() || col < 0 || col >= static_cast<int>(rows_[row].size())) return u"";
    return rows_[row][col];
  }
  void SetOnChange(Callback onChange) override { onChange_ = std::move(onChange); }
  // What the user does: selecting a row (-1: clearing the selection) reports it.
  void Pick(int index) {
    SetItemIndex(index);
    if (onChange_) onChange_();
  }
  // The rows as "id|name" (UTF-8 for readable failures).
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const auto& row : rows_) {
      std::u16string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? u"|" : u"") + row[i];
      out.push_back(WideToUtf8(line));
    }
    return out;
  }

 private:
  std::vector<std::vector<std::u16string>> rows_;
  int index_ = -1;
  Callback onChange_;
};

class FakeButton : public FakeControlOf<IButton> {
 public:
  void SetOnClick(Callback onClick) override { onClick_ = std::move(onClick); }
  // A click reaches the handler only while the button is enabled.
  void Click() {
    if (Enabled() && onClick_) onClick_();
  }

 private:
  Callback onClick_;
};

class FakeMenuItem : public IMenuItem {
 public:
  void SetOnClick(Callback onClick) override { onClick_ = std::move(onClick); }
  void Click() { onClick_(); }

 private:
  Callback onClick_;
};

// A timer on a virtual clock: Advance moves time on and delivers the ticks due.
class FakeTimer : public ITimer {
 public:
  static constexpr int kIntervalMs = 800;
  void Start() override {
    if (running_) return;
    running_ = true;
    startedAt_ = now_;
  }
  void Stop() override { running_ = false; }
  bool Running() const override { return running_; }
  void SetOnTimer(Callback onTimer) override { onTimer_ = std::move(onTimer); }
  void Advance(int ms) {
    const int until = now_ + ms;
    while (running_ && startedAt_ + kIntervalMs <= until) {
      now_ = startedAt_ + kIntervalMs;
      startedAt_ = now_;
      onTimer_();
    }
    now_ = until;
  }
  int Now() const { return now_; }

 private:
  bool running_ = false;
  int now_ = 0;
  int startedAt_ = 0;
  Callback onTimer_;
};

class FakeText : public IText {
 public:
  void SetText(std::u16string_view text) override { this->text = text; }
  std::u16string text;
};

class FakeGroupBox : public IGroupBox {
 public:
  std::vector<IControl*> Controls() const override { return controls; }
  std::vector<IControl*> controls;
};

class FakeWindow : public IWindow {
 public:
  void Close() override { closed = true; }
  bool closed = false;
};

struct Dialog {
  std::string kind;  // "info", "confirm", "error" or "groups"
  std::u16string text;
  bool operator==(const Dialog&) const = default;
};

inline void PrintTo(const Dialog& d, std::ostream* os) { *os << d.kind << ": " << WideToUtf8(d.text); }

class FakeDialogs : public IDialogs {
 public:
  void ShowMessage(std::u16string_view text) override { shown.push_back({"info", std::u16string(text)}); }
  bool Confirm(std::u16string_view text) override {
    shown.push_back({"confirm", std::u16string(text)});
    return answerOk;
  }
  void ShowError(std::u16string_view text) override { shown.push_back({"error", std::u16string(text)}); }
  // The Groups dialog: `editGroups` stands for what the user does in it.
  bool EditGroups(IGlossixService& service) override {
    shown.push_back({"groups", u""});
    return editGroups ? editGroups(service) : false;
  }
  std::vector<Dialog> shown;
  bool answerOk = true;
  std::function<bool(IGlossixService&)> editGroups;
};

// The dictionary in memory, with the service's meaning of gid -1 and of an
// empty language (no filter). Every call is logged; `failing` names the
// operations that raise a transport error instead of answering.
class FakeService : public IGlossixService {
 public:
  struct Row {
    int32_t id, gid;
    std::string lang;
    std::u16string value;  // wire text
  };
  std::vector<std::pair<int32_t, std::u16string>> groups;
  std::vector<Row> rows;
  std::vector<std::string> calls;
  std::map<std::string, std::string> failing;
  std::map<std::string, int> failingFrom;  // for `failing`: the first call that fails (from 1; default 1)
  bool saveAnswersNothing = false;
  bool groupSaveAnswersNothing = false;
  int32_t nextId = 100;
  int32_t nextGroupId = 50;

  // Names arrive and are kept as wire text (one character per UTF-8 byte);
  // the log writes that wire text in UTF-8.
  TGroupPtr addGroup(const std::u16string& name) override {
    Call("addGroup(" + WideToUtf8(name) + ")");
    if (groupSaveAnswersNothing) return nullptr;
    groups.emplace_back(nextGroupId++, name);
    return Group(groups.back().first, name);
  }
  TGroupPtr modifyGroup(int32_t id, const std::u16string& name) override {
    Call("modifyGroup(" + std::to_string(id) + "," + WideToUtf8(name) + ")");
    if (groupSaveAnswersNothing) return nullptr;
    for (auto& group : groups)
      if (group.first == id) {
        group.second = name;
        return Group(id, name);
      }
    return nullptr;
  }
  TExpressionPtr addExpression(int32_t id, const std::string& lang, int32_t gid,
                               const std::u16string& expression) override {
    Call("addExpression(" + Args(id, lang, gid, expression) + ")");
    if (saveAnswersNothing) return nullptr;
    rows.push_back({id == -1 ? nextId++ : id, gid, lang, expression});
    return Record(rows.back());
  }
  TExpressionPtr modifyExpression(int32_t id, const std::string& lang, int32_t gid,
                                  const std::u16string& expression) override {
    Call("modifyExpression(" + Args(id, lang, gid, expression) + ")");
    if (saveAnswersNothing) return nullptr;
    for (Row& row : rows)
      if (row.id == id && row.lang == lang) {
        row.gid = gid;
        row.value = expression;
        return Record(row);
      }
    return nullptr;
  }
  TArrayOfGroup getGroups() override {
    Call("getGroups()");
    TArrayOfGroup out;
    for (const auto& [id, name] : groups) out.push_back(Group(id, name));
    return out;
  }
  TExpressionPtr getWordById(int32_t id, const std::string& lang) override {
    Call("getWordById(" + std::to_string(id) + "," + lang + ")");
    for (const Row& row : rows)
      if (row.id == id && row.lang == lang) return Record(row);
    return nullptr;
  }
  bool deleteWord(int32_t id, const std::string& lang) override {
    Call("deleteWord(" + std::to_string(id) + "," + lang + ")");
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == id && r.lang == lang; });
    if (it == rows.end()) return false;
    rows.erase(it);
    return true;
  }
  TArrayOfExpression getWordsByGroupId(int32_t gid, const std::string& lang) override {
    Call("getWordsByGroupId(" + std::to_string(gid) + "," + lang + ")");
    TArrayOfExpression out;
    for (const Row& row : rows)
      if ((gid == -1 || row.gid == gid) && (lang.empty() || row.lang == lang)) out.push_back(Record(row));
    return out;
  }

 private:
  void Call(const std::string& call) {
    calls.push_back(call);
    const std::string op = call.substr(0, call.find('('));
    const int count = ++callCounts_[op];
    auto it = failing.find(op);
    if (it != failing.end() && count >= (failingFrom.count(op) ? failingFrom[op] : 1))
      throw ESOAPHTTPException(it->second);
  }
  std::map<std::string, int> callCounts_;
  static std::string Args(int32_t id, const std::string& lang, int32_t gid, const std::u16string& text) {
    return std::to_string(id) + "," + lang + "," + std::to_string(gid) + "," + WideToUtf8(text);
  }
  static TGroupPtr Group(int32_t id, const std::u16string& name) {
    auto g = std::make_shared<TGroup>();
    g->id = id;
    g->group = name;
    return g;
  }
  static TExpressionPtr Record(const Row& row) {
    auto e = std::make_shared<TExpression>();
    e->id = row.id;
    e->gid = row.gid;
    e->lang = AnsiToWide(row.lang);
    e->value = row.value;
    return e;
  }
};

// The whole window over fakes, with the initial control states of the layout.
struct FakeWindowHarness {
  FakeWindow window;
  FakeGroupBox gbExpEdit;
  FakeLabel Label1, Label2, Label3, Label4;
  FakeEdit edtId, edtExpression, edtSearch, edtEnglish;
  FakeDropDownList cbxGroup, cbxLanguage;
  FakeButton btnAdd, btnModify, btnSave, btnCancel, btnDelete, btnFilter, btnClearFilter;
  FakeGrid sgExpressions;
  FakeMenuItem Exit1, EditGroups1;
  FakeTimer chgTimer;
  FakeText stRows;
  FakeDialogs dialogs;
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
  std::string serviceCreationError;  // non-empty: creating the proxy fails
  TfrmExp form;

  FakeWindowHarness()
      : form(Controls(), dialogs, [this]() -> std::shared_ptr<IGlossixService> {
          if (!serviceCreationError.empty()) throw Exception(serviceCreationError);
          return service;
        }) {}

  TfrmExpControls Controls() {
    FocusOwner() = nullptr;
    gbExpEdit.controls = {&Label4, &edtId, &Label2, &edtExpression, &Label1, &cbxGroup, &Label3, &cbxLanguage};
    for (const char16_t* lang : {u"", u"HU", u"EN"}) cbxLanguage.Add(lang);
    btnClearFilter.SetEnabled(false);
    return {&window, &gbExpEdit, &edtId, &edtExpression, &cbxGroup, &cbxLanguage, &btnAdd, &btnModify,
            &btnSave, &btnCancel, &btnDelete, &btnFilter, &btnClearFilter, &sgExpressions, &Exit1, &chgTimer,
            &EditGroups1, &edtSearch, &stRows, &edtEnglish};
  }

  // Creating and showing the window, as the program does at start.
  void Start() {
    form.Run(&TfrmExp::FormCreate);
    form.Run(&TfrmExp::FormShow);
  }

  // Data rows of the grid as "id|gid|lang|expression" (UTF-8 for readable failures).
  std::vector<std::string> GridRows() const {
    std::vector<std::string> out;
    for (int row = 1; row < sgExpressions.RowCount(); ++row) {
      std::u16string line;
      for (int col = 0; col < 4; ++col) line += (col ? u"|" : u"") + sgExpressions.Cell(col, row);
      out.push_back(WideToUtf8(line));
    }
    return out;
  }

  // Which of the seven buttons are enabled, as a string of seven 0/1 digits in
  // the order Add, Modify, Save, Cancel, Delete, Filter, Clear filter.
  std::string ButtonStates() const {
    std::string s;
    for (const FakeButton* b : {&btnAdd, &btnModify, &btnSave, &btnCancel, &btnDelete, &btnFilter, &btnClearFilter})
      s += b->Enabled() ? '1' : '0';
    return s;
  }

  // Enabled states of labels, cbxGroup, edtExpression, edtId, cbxLanguage as
  // five 0/1 digits ("labels" is 1 only when all four labels are enabled).
  std::string EditStates() const {
    bool labels = Label1.Enabled() && Label2.Enabled() && Label3.Enabled() && Label4.Enabled();
    bool anyLabel = Label1.Enabled() || Label2.Enabled() || Label3.Enabled() || Label4.Enabled();
    std::string s;
    s += labels ? '1' : (anyLabel ? '?' : '0');
    for (const IControl* c : std::initializer_list<const IControl*>{&cbxGroup, &edtExpression, &edtId, &cbxLanguage})
      s += c->Enabled() ? '1' : '0';
    return s;
  }
};

// The Groups dialog over fakes, working on `service` with `dialogs` (both the caller's).
struct FakeGroupsHarness {
  FakeWindow window;
  FakeListView lvGroups;
  FakeEdit edtName;
  FakeButton btnAdd, btnRename, btnClose;
  TfrmGroups form;

  FakeGroupsHarness(IGlossixService& service, IDialogs& dialogs)
      : form({&window, &lvGroups, &edtName, &btnAdd, &btnRename, &btnClose}, dialogs, service) {}

  // Opening the dialog, as its adapter does once it is on the screen.
  void Show() { form.Run(&TfrmGroups::FormShow); }
  // The Enter key outside the buttons.
  void Enter() { form.Run(&TfrmGroups::EnterKey); }
};

}  // namespace glossix::client::test
