// The Expressions window's logic over in-memory controls and an in-memory
// service: start, the enabling tables of the four states, filtering while
// typing (timer on a virtual clock), add/modify/save/delete with their
// messages, and how errors reach (or do not reach) the error display.
#include <gtest/gtest.h>

#include "client/text/ExpressionText.h"
#include "tests/client/window/window_fakes.h"

namespace glossix::client::test {
namespace {

using Rows = std::vector<std::string>;
using Calls = std::vector<std::string>;

// The fake service keeps texts in wire form, one character per UTF-8 byte, so accented data goes
// in through this. The grid shows it decoded again.
std::u16string Wire(std::u16string_view text) { return ExpressionTextToWire(text); }

class WindowTest : public testing::Test {
 protected:
  // Three groups and five rows of id, group id, language and text. Ids 1 and 2 have a Hungarian
  // and an English row; id 3 has only a Hungarian one.
  void SetUp() override {
    FakeService& s = *h.service;
    s.groups = {{1, u"Animals"}, {2, Wire(u"Gyümölcs")}, {3, u"Food"}};
    s.rows = {{1, 1, "HU", u"kutya"},
              {1, 1, "EN", u"dog"},
              {2, 2, "HU", Wire(u"őszibarack")},
              {2, 2, "EN", u"peach"},
              {3, 3, "HU", Wire(u"kenyér")}};
  }

  // Starts the window and forgets the start's calls.
  void Start() {
    h.Start();
    // The start's own calls are dropped, so a test's call list shows only what its own steps
    // cause.
    h.service->calls.clear();
  }

  // Owns the fake controls, service, dialog record and window, and the timer's virtual clock.
  FakeWindowHarness h;
};

TEST_F(WindowTest, StartListsGroupsAndTheWholeDictionary) {
  h.Start();
  // Group -1 with an empty language asks for any group in any language: the whole dictionary.
  EXPECT_EQ(h.service->calls, (Calls{"getGroups()", "getWordsByGroupId(-1,)"}));
  // The group list starts with an empty entry, followed by the names in the service's order, shown
  // decoded.
  EXPECT_EQ(h.cbxGroup.Items(), (std::vector<std::u16string>{u"", u"Animals", u"Gyümölcs", u"Food"}));
  EXPECT_EQ(h.sgExpressions.RowTexts(0), (std::vector<std::u16string>{u"id", u"gid", u"lang", u"expression"}));
  EXPECT_EQ(h.GridRows(), (Rows{"1|1|HU|kutya", "1|1|EN|dog", "2|2|HU|őszibarack", "2|2|EN|peach",
                                "3|3|HU|kenyér"}));
  // Row 0 holds the headings, so the first expression is row 1, and it starts selected.
  EXPECT_EQ(h.sgExpressions.Row(), 1);
  EXPECT_EQ(h.form.Mode(), emBrowse);
  // One digit per button, in the order given above StateCase, with 1 for enabled. Here Add,
  // Modify, Delete and Filter are on.
  EXPECT_EQ(h.ButtonStates(), "1100110");
  EXPECT_EQ(h.EditStates(), "00000");
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 0);
  EXPECT_EQ(h.cbxLanguage.ItemIndex(), 0);
  EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST_F(WindowTest, EmptyDictionaryShowsOneEmptyRowAndNoModifyOrDelete) {
  h.service->rows.clear();
  h.Start();
  // An empty list still shows one grid row of empty cells, and there is nothing to modify or
  // delete.
  EXPECT_EQ(h.GridRows(), (Rows{"|||"}));
  EXPECT_EQ(h.ButtonStates(), "1000010");
}

// The enabling tables: buttons Add, Modify, Save, Cancel, Delete, Filter,
// Clear filter; edit area labels, cbxGroup, edtExpression, edtId, cbxLanguage.
struct StateCase {
  const char* name;
  bool withExpressions;
  const char* click;  // the button that leads from browsing into the state
  TEditMode mode;
  // Filtering is a flag beside the mode; while it is set the mode stays emBrowse.
  bool filtering;
  // The digits follow the orders of ButtonStates and EditStates.
  const char* buttons;
  const char* editArea;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class WindowStateTest : public WindowTest, public testing::WithParamInterface<StateCase> {};

TEST_P(WindowStateTest, EnablesControlsByTheTables) {
  const StateCase& c = GetParam();
  if (!c.withExpressions) h.service->rows.clear();
  Start();
  // Only the buttons that lead out of browsing are needed. An empty click name keeps the window
  // browsing.
  std::map<std::string, FakeButton*> buttons{{"Add", &h.btnAdd}, {"Modify", &h.btnModify}, {"Filter", &h.btnFilter}};
  if (*c.click) buttons.at(c.click)->Click();
  EXPECT_EQ(h.form.Mode(), c.mode);
  EXPECT_EQ(h.form.Filtering(), c.filtering);
  EXPECT_EQ(h.ButtonStates(), c.buttons);
  EXPECT_EQ(h.EditStates(), c.editArea);
}

// Filtering leaves only Clear filter on and opens the whole edit area. Adding turns on Save and
// Cancel. Modifying keeps edtId and cbxLanguage, the row's key, locked. Filtering and adding look
// the same with or without rows.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowStateTest,
    testing::Values(StateCase{"Browsing", true, "", emBrowse, false, "1100110", "00000"},
                    StateCase{"BrowsingEmpty", false, "", emBrowse, false, "1000010", "00000"},
                    StateCase{"Filtering", true, "Filter", emBrowse, true, "0000001", "11111"},
                    StateCase{"FilteringEmpty", false, "Filter", emBrowse, true, "0000001", "11111"},
                    StateCase{"Adding", true, "Add", emAdd, false, "0011000", "11111"},
                    StateCase{"AddingEmpty", false, "Add", emAdd, false, "0011000", "11111"},
                    StateCase{"Modifying", true, "Modify", emModify, false, "0011000", "11100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, CancelReturnsToBrowsingWithEmptyFieldsAndSendsNothing) {
  Start();
  h.btnAdd.Click();
  h.edtId.Type(u"5");
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(1);
  h.cbxLanguage.Pick(1);
  // Cancel empties both fields and puts both lists back on their first entry, whatever was typed
  // or picked.
  h.btnCancel.Click();
  EXPECT_EQ(h.form.Mode(), emBrowse);
  EXPECT_EQ(h.edtId.Text(), u"");
  EXPECT_EQ(h.edtExpression.Text(), u"");
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 0);
  EXPECT_EQ(h.cbxLanguage.ItemIndex(), 0);
  EXPECT_EQ(h.ButtonStates(), "1100110");
  EXPECT_TRUE(h.service->calls.empty());
}

// ---- Filtering ----

TEST_F(WindowTest, FilterOpensTheEditAreaAndKeepsTheFieldsAsTheyWere) {
  Start();
  h.btnAdd.Click();
  h.edtExpression.Type(u"left over");
  h.btnCancel.Click();  // empties the fields
  // Set before Filter is clicked, so no field changes while filtering.
  h.edtExpression.SetText(u"kept");
  h.btnFilter.Click();
  EXPECT_EQ(h.edtExpression.Text(), u"kept");
  EXPECT_TRUE(h.service->calls.empty()) << "nothing is fetched before a field changes";
  // Entering the filter state starts no timer; only a change to a field does.
  EXPECT_FALSE(h.chgTimer.Running());
}

// The first change starts the timer, and later changes do not restart it. The fetch therefore
// comes 800 ms after the first keystroke and uses the fields as they are then: typing "2" and then
// "3" sends id 23.
TEST_F(WindowTest, TypingQuicklyFetchesOnce800msAfterTheFirstKeystroke) {
  Start();
  h.btnFilter.Click();
  h.cbxLanguage.Pick(1);  // t = 0: "HU" starts the timer
  h.chgTimer.Advance(300);
  h.edtId.Type(u"2");  // t = 300: the running timer is not restarted
  h.chgTimer.Advance(300);
  h.edtId.Type(u"3");  // t = 600
  h.chgTimer.Advance(199);
  EXPECT_TRUE(h.service->calls.empty());
  h.chgTimer.Advance(1);  // t = 800: one fetch with the fields as they are now
  // With both an id and a language, the fetch asks for that one word.
  EXPECT_EQ(h.service->calls, (Calls{"getWordById(23,HU)"}));
  EXPECT_FALSE(h.chgTimer.Running());
  // After firing, the timer stays stopped until the next change.
  h.chgTimer.Advance(5000);
  EXPECT_EQ(h.service->calls.size(), 1u);

  h.edtId.Erase();  // a later change fetches again, 800 ms after it
  h.edtId.Type(u"2");
  h.chgTimer.Advance(799);
  EXPECT_EQ(h.service->calls.size(), 1u);
  h.chgTimer.Advance(1);
  EXPECT_EQ(h.service->calls, (Calls{"getWordById(23,HU)", "getWordById(2,HU)"}));
  // The grid shows only the fetched row.
  EXPECT_EQ(h.GridRows(), (Rows{"2|2|HU|őszibarack"}));
  EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST_F(WindowTest, FilterByIdThatMatchesNothingShowsOneEmptyRow) {
  Start();
  h.btnFilter.Click();
  h.edtId.Type(u"12");
  h.cbxLanguage.Pick(1);
  h.chgTimer.Advance(800);
  EXPECT_EQ(h.service->calls, (Calls{"getWordById(12,HU)"}));
  // No row came back, so the grid shows its single empty row.
  EXPECT_EQ(h.GridRows(), (Rows{"|||"}));
  EXPECT_EQ(h.ButtonStates(), "0000001") << "a reload while filtering recomputes nothing";
}

TEST_F(WindowTest, FilterByIdWithALetterLeavesTheListAndShowsNothing) {
  Start();
  h.btnFilter.Click();
  h.cbxLanguage.Pick(1);
  h.edtId.Type(u"1a");
  h.chgTimer.Advance(800);
  // "1a" is not an integer, so no call goes out. The timer still stops, and the grid keeps the
  // list.
  EXPECT_TRUE(h.service->calls.empty());
  EXPECT_EQ(h.GridRows().size(), 5u);
  EXPECT_TRUE(h.dialogs.shown.empty());
  EXPECT_FALSE(h.chgTimer.Running());
}

// A failed fetch by id shows no dialog and leaves the grid as it was, unlike the group filter.
TEST_F(WindowTest, FilterByIdSwallowsAFailedCall) {
  Start();
  h.service->failing["getWordById"] = "Couldn't connect to server";
  h.btnFilter.Click();
  h.edtId.Type(u"1");
  h.cbxLanguage.Pick(2);
  h.chgTimer.Advance(800);
  EXPECT_EQ(h.service->calls, (Calls{"getWordById(1,EN)"}));
  EXPECT_EQ(h.GridRows().size(), 5u);
  EXPECT_TRUE(h.dialogs.shown.empty());
}

// A group position maps to that group's id in service order, and the empty entry 0 is sent as -1.
// Language 0 is sent as the empty string.
struct GroupFilterCase {
  const char* name;
  int group;     // position in the group list
  int language;  // position in the language list
  const char* call;
  Rows rows;
};

void PrintTo(const GroupFilterCase& c, std::ostream* os) { *os << c.name; }

class GroupFilterTest : public WindowTest, public testing::WithParamInterface<GroupFilterCase> {};

TEST_P(GroupFilterTest, FetchesByGroupAndLanguage) {
  Start();
  h.btnFilter.Click();
  h.cbxGroup.Pick(GetParam().group);
  h.cbxLanguage.Pick(GetParam().language);
  h.chgTimer.Advance(800);
  EXPECT_EQ(h.service->calls, (Calls{GetParam().call}));
  EXPECT_EQ(h.GridRows(), GetParam().rows);
}

// The third group holds only a Hungarian row, so asking for English gives the one empty row.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupFilterTest,
    testing::Values(GroupFilterCase{"AnyGroupEnglish", 0, 2, "getWordsByGroupId(-1,EN)", {"1|1|EN|dog", "2|2|EN|peach"}},
                    GroupFilterCase{"SecondGroupAnyLanguage", 2, 0, "getWordsByGroupId(2,)",
                                    {"2|2|HU|őszibarack", "2|2|EN|peach"}},
                    GroupFilterCase{"ThirdGroupEnglish", 3, 2, "getWordsByGroupId(3,EN)", {"|||"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a language the id is not used, and the fetch goes by group, here any group.
TEST_F(WindowTest, FilterWithAnIdButNoLanguageFetchesByGroup) {
  Start();
  h.btnFilter.Click();
  h.edtId.Type(u"1");
  h.chgTimer.Advance(800);
  EXPECT_EQ(h.service->calls, (Calls{"getWordsByGroupId(-1,)"}));
}

// The timer stops after firing, so only one fetch happens in 4000 ms and the failure is shown
// once. The text ends in a quote mark, so no full stop is added.
TEST_F(WindowTest, FailedGroupFilterIsShownOnceAndStopsTheTimer) {
  Start();
  h.service->failing["getWordsByGroupId"] = "Couldn't connect to server - URL:http://x - SOAPAction:\"\"";
  h.btnFilter.Click();
  h.cbxLanguage.Pick(2);
  h.chgTimer.Advance(4000);
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{
                                 {"error", u"Couldn't connect to server - URL:http://x - SOAPAction:\"\""}}));
  EXPECT_FALSE(h.chgTimer.Running());
}

// Clear filter reloads the whole dictionary even though the timer never fired. It also stops the
// pending timer, empties the fields and returns to the browsing tables.
TEST_F(WindowTest, ClearFilterEmptiesFieldsAndReloadsEvenWhenNothingWasFetched) {
  Start();
  h.btnFilter.Click();
  h.edtId.Type(u"7");
  h.cbxGroup.Pick(2);
  h.cbxLanguage.Pick(1);
  h.btnClearFilter.Click();
  EXPECT_FALSE(h.form.Filtering());
  EXPECT_FALSE(h.chgTimer.Running());
  EXPECT_EQ(h.service->calls, (Calls{"getWordsByGroupId(-1,)"}));
  EXPECT_EQ(h.edtId.Text(), u"");
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 0);
  EXPECT_EQ(h.cbxLanguage.ItemIndex(), 0);
  EXPECT_EQ(h.EditStates(), "00000");
  EXPECT_EQ(h.ButtonStates(), "1100110");
  EXPECT_EQ(h.GridRows().size(), 5u);
}

// ---- Search as you type ----

struct SearchCase {
  const char* name;
  std::u16string typed;
  // The grid rows expected after the search.
  Rows shown;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchTest : public WindowTest, public testing::WithParamInterface<SearchCase> {};

// The typed text is matched against the held rows' texts folded for case and accents. This happens
// locally, with no call and no dialog.
TEST_P(SearchTest, NarrowsTheHeldRowsIgnoringCaseAndAccentsWithoutACall) {
  // The added row has both capitals and accents, to test both sides of the fold.
  h.service->rows.push_back({4, 3, "HU", Wire(u"árvíztűrő TŰZ")});
  Start();
  h.edtSearch.Type(GetParam().typed);
  EXPECT_EQ(h.GridRows(), GetParam().shown);
  EXPECT_TRUE(h.service->calls.empty());
  EXPECT_TRUE(h.dialogs.shown.empty());
}

// Only the expression column is searched: "E" finds peach and kenyér but not the other rows whose
// language is EN. A search that matches nothing shows the one empty row.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    testing::Values(SearchCase{"WithoutAccents", u"arvizturo", {"4|3|HU|árvíztűrő TŰZ"}},
                    SearchCase{"CapitalsFindSmallLetters", u"tűz", {"4|3|HU|árvíztűrő TŰZ"}},
                    SearchCase{"AccentsAndCapitalsTyped", u"ŐSZI", {"2|2|HU|őszibarack"}},
                    SearchCase{"BothLanguages", u"E", {"2|2|EN|peach", "3|3|HU|kenyér"}},
                    SearchCase{"English", u"PEA", {"2|2|EN|peach"}},
                    SearchCase{"Inside", u"nye", {"3|3|HU|kenyér"}},
                    SearchCase{"Nothing", u"macska", {"|||"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, SearchWorksOverTheGroupFilterAndEscapeShowsEveryHeldRowAgain) {
  Start();
  h.edtSearch.Type(u"a");
  // "a" matches kutya, őszibarack and peach, but not dog or kenyér.
  EXPECT_EQ(h.GridRows(), (Rows{"1|1|HU|kutya", "2|2|HU|őszibarack", "2|2|EN|peach"}));
  h.btnFilter.Click();
  h.cbxLanguage.Pick(1);
  h.chgTimer.Advance(800);
  EXPECT_EQ(h.service->calls, (Calls{"getWordsByGroupId(-1,HU)"}));
  EXPECT_EQ(h.GridRows(), (Rows{"1|1|HU|kutya", "2|2|HU|őszibarack"})) << "the search applies to what the filter fetched";
  // Type appends, so the search becomes "acs", which no held row contains.
  h.edtSearch.Type(u"cs");
  EXPECT_EQ(h.GridRows(), (Rows{"|||"}));
  // Escape in the search field empties it and shows every held row again without a call. Here
  // those are the three Hungarian rows the filter fetched.
  h.form.Run(&TfrmExp::edtSearchEscape);
  EXPECT_EQ(h.edtSearch.Text(), u"");
  EXPECT_EQ(h.GridRows(), (Rows{"1|1|HU|kutya", "2|2|HU|őszibarack", "3|3|HU|kenyér"}));
  EXPECT_EQ(h.service->calls.size(), 1u);
}

// With the grid narrowed, grid row 1 is the English record of id 2, not the first held record.
TEST_F(WindowTest, ModifyAndDeleteTakeTheRowThatTheNarrowedGridShows) {
  Start();
  h.edtSearch.Type(u"peach");
  ASSERT_EQ(h.GridRows(), (Rows{"2|2|EN|peach"}));
  EXPECT_EQ(h.ButtonStates(), "1100110");
  h.btnModify.Click();
  EXPECT_EQ(h.edtExpression.Text(), u"peach");
  h.btnCancel.Click();
  h.btnDelete.Click();
  // Delete sends that row's id and language, then reloads the whole list.
  EXPECT_EQ(h.service->calls, (Calls{"deleteWord(2,EN)", "getWordsByGroupId(-1,)"}));
  EXPECT_EQ(h.GridRows(), (Rows{"|||"})) << "the reloaded list is searched too";
  EXPECT_EQ(h.ButtonStates(), "1000010") << "no row to modify or delete";
}

// ---- Keyboard and place ----

TEST_F(WindowTest, EnterSavesAndEscapeCancelsOnlyWhileAddingOrModifying) {
  Start();
  // While browsing, neither Enter nor Escape changes the mode.
  h.form.Run(&TfrmExp::EnterKey);
  h.form.Run(&TfrmExp::EscapeKey);
  EXPECT_EQ(h.form.Mode(), emBrowse);

  h.btnAdd.Click();
  EXPECT_EQ(FocusOwner(), &h.edtExpression) << "typing starts in the expression field";
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(3);
  h.cbxLanguage.Pick(1);
  h.form.Run(&TfrmExp::EnterKey);
  // Enter saves just as Save does. The empty id field is sent as -1, and then the list is
  // reloaded.
  EXPECT_EQ(h.service->calls, (Calls{"addExpression(-1,HU,3,alma)", "getWordsByGroupId(-1,)"}));
  EXPECT_EQ(h.form.Mode(), emBrowse);

  // The focus is reset, so the next check proves that Modify moves it.
  FocusOwner() = nullptr;
  h.btnModify.Click();
  EXPECT_EQ(FocusOwner(), &h.edtExpression);
  h.form.Run(&TfrmExp::EscapeKey);
  EXPECT_EQ(h.form.Mode(), emBrowse);
  EXPECT_EQ(h.edtExpression.Text(), u"");

  h.btnFilter.Click();
  h.service->calls.clear();
  // While filtering, neither key sends anything.
  h.form.Run(&TfrmExp::EnterKey);
  h.form.Run(&TfrmExp::EscapeKey);
  EXPECT_TRUE(h.form.Filtering()) << "Escape is no Clear filter";
  EXPECT_TRUE(h.service->calls.empty());
}

// After a modify, the saved row stays selected in its place. After an add, the new row is selected
// at the end of the list.
TEST_F(WindowTest, AfterASaveTheSavedRowIsSelected) {
  Start();
  h.sgExpressions.SelectRow(3);
  h.btnModify.Click();
  h.edtExpression.Type(u" (fa)");
  h.btnSave.Click();
  EXPECT_EQ(h.sgExpressions.Row(), 3);
  EXPECT_EQ(h.GridRows()[2], "2|2|HU|őszibarack (fa)");

  h.btnAdd.Click();
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(3);
  h.cbxLanguage.Pick(2);
  h.btnSave.Click();
  EXPECT_EQ(h.sgExpressions.Row(), 6) << "the new row, last in the list";
  // The add was sent with -1 and the fake service gave the row id 100.
  EXPECT_EQ(h.GridRows()[5], "100|3|EN|alma");
}

// Deleting row 2 moves the next row up into its place. Deleting the last row selects the one
// before it.
TEST_F(WindowTest, AfterADeleteTheRowAfterItIsSelected) {
  Start();
  h.sgExpressions.SelectRow(2);
  h.btnDelete.Click();
  EXPECT_EQ(h.sgExpressions.Row(), 2);
  EXPECT_EQ(h.GridRows()[1], "2|2|HU|őszibarack");
  h.sgExpressions.SelectRow(4);
  h.btnDelete.Click();
  EXPECT_EQ(h.sgExpressions.Row(), 3) << "the last row went: the one before it";
  EXPECT_EQ(h.GridRows().size(), 3u);
}

// The status bar counts the rows shown against the rows held while a search narrows them, and uses
// the singular for one.
TEST_F(WindowTest, TheStatusBarCountsTheRowsShown) {
  Start();
  EXPECT_EQ(h.stRows.text, u"5 rows");
  h.edtSearch.Type(u"a");
  EXPECT_EQ(h.stRows.text, u"3 of 5 rows");
  h.edtSearch.Type(u"cs");
  EXPECT_EQ(h.stRows.text, u"0 of 5 rows");
  // The fake now keeps one row. Leaving the search and reloading through Clear filter makes that
  // the only held row.
  h.service->rows.resize(1);
  h.form.Run(&TfrmExp::edtSearchEscape);
  h.btnFilter.Click();
  h.btnClearFilter.Click();
  EXPECT_EQ(h.stRows.text, u"1 row");
}

// ---- Pairs ----

TEST_F(WindowTest, PairViewShowsOneRowPerIdWithGroupNamesSortsAndSearchesEitherLanguage) {
  // Id 4 has only English. The language " hu " must count as Hungarian despite case and blanks. Id
  // 6, in German, must not show.
  h.service->rows.push_back({4, 3, "EN", u"lonely"});
  h.service->rows.push_back({5, 1, " hu ", u"alma"});
  h.service->rows.push_back({6, 1, "DE", u"Hund"});
  Start();
  // The pairs view has one row per id, with the group's name and the Hungarian and English texts.
  // It is built from the held rows with no call and sorted by folded Hungarian text, with pairs
  // lacking Hungarian last.
  h.form.Run(&TfrmExp::ShowPairsView);
  EXPECT_EQ(h.sgExpressions.RowTexts(0), (std::vector<std::u16string>{u"id", u"group", u"Hungarian", u"English"}));
  EXPECT_EQ(h.GridRows(), (Rows{"5|Animals|alma|", "3|Food|kenyér|", "1|Animals|kutya|dog",
                                "2|Gyümölcs|őszibarack|peach", "4|Food||lonely"}))
      << "by Hungarian, ignoring accents; a pair without one last; no other languages";
  EXPECT_EQ(h.stRows.text, u"5 pairs");
  EXPECT_EQ(h.ButtonStates(), "1100010") << "Delete waits for the rows view";

  struct Sort {
    int column;
    Rows ids;
  };
  // A new column sorts ascending, and the same column again reverses it. Empty values stay last
  // both ways, and equal values keep ascending ids, as ids 3 and 5 end both English sorts.
  for (const Sort& sort : {Sort{3, {"1", "4", "2", "3", "5"}}, Sort{3, {"2", "4", "1", "3", "5"}},
                           Sort{1, {"1", "5", "3", "4", "2"}}, Sort{0, {"1", "2", "3", "4", "5"}},
                           Sort{0, {"5", "4", "3", "2", "1"}}}) {
    SCOPED_TRACE(sort.column);
    h.form.SortPairsBy(sort.column);
    Rows ids;
    // The id is the text before the first '|'.
    for (const std::string& row : h.GridRows()) ids.push_back(row.substr(0, row.find('|')));
    EXPECT_EQ(ids, sort.ids);
  }

  // In the pairs view the search matches either language.
  h.edtSearch.Type(u"DOG");
  EXPECT_EQ(h.GridRows(), (Rows{"1|Animals|kutya|dog"}));
  h.form.Run(&TfrmExp::edtSearchEscape);
  // A capital Ö still finds ő, because accents are ignored on both sides.
  h.edtSearch.Type(u"ÖSZI");
  EXPECT_EQ(h.GridRows(), (Rows{"2|Gyümölcs|őszibarack|peach"}));
  EXPECT_EQ(h.stRows.text, u"1 of 5 pairs");
  EXPECT_TRUE(h.service->calls.empty());

  // Back in the rows view the search stays, so only the matching Hungarian row shows, and Delete
  // is on again.
  h.form.Run(&TfrmExp::ShowRowsView);
  EXPECT_EQ(h.sgExpressions.RowTexts(0), (std::vector<std::u16string>{u"id", u"gid", u"lang", u"expression"}));
  EXPECT_EQ(h.GridRows(), (Rows{"2|2|HU|őszibarack"}));
  EXPECT_EQ(h.ButtonStates(), "1100110");
}

// In the pairs view no language is picked. The Hungarian text goes out first with id -1, then the
// English text under the id that the first add returned.
TEST_F(WindowTest, AddingAPairSendsBothTextsUnderOneIdAndSelectsIt) {
  Start();
  h.form.Run(&TfrmExp::ShowPairsView);
  h.btnAdd.Click();
  EXPECT_EQ(FocusOwner(), &h.edtExpression);
  EXPECT_TRUE(h.edtEnglish.Enabled());
  h.edtExpression.Type(u"körte");
  h.cbxGroup.Pick(3);
  h.btnSave.Click();
  // A pair with only its Hungarian text is refused before any call.
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Type the Hungarian and the English text."}}));
  h.edtEnglish.Type(u"pear");
  h.btnSave.Click();
  EXPECT_EQ(h.service->calls, (Calls{"addExpression(-1,HU,3,kÃ¶rte)", "addExpression(100,EN,3,pear)",
                                     "getWordsByGroupId(-1,)"}));
  // The message lists both languages saved under the new id.
  EXPECT_EQ(h.dialogs.shown.back(), (Dialog{"info", u"Saved (id:100, lang:HU, EN)"}));
  EXPECT_EQ(h.form.Mode(), emBrowse);
  EXPECT_EQ(h.edtEnglish.Text(), u"");
  ASSERT_GE(h.sgExpressions.Row(), 1);
  // The new pair is selected and shown with its group's name.
  EXPECT_EQ(h.GridRows()[h.sgExpressions.Row() - 1], "100|Food|körte|pear") << "the new pair selected";
}

TEST_F(WindowTest, WhenTheSecondHalfOfANewPairFailsTheFirstStaysAndTheMessageSaysSo) {
  Start();
  h.form.Run(&TfrmExp::ShowPairsView);
  h.service->failing["addExpression"] = "Connection refused";
  // From the second addExpression call on the fake fails, so the Hungarian half is saved and the
  // English half is not.
  h.service->failingFrom["addExpression"] = 2;
  h.btnAdd.Click();
  h.edtExpression.Type(u"szilva");
  h.edtEnglish.Type(u"plum");
  h.cbxGroup.Pick(3);
  h.btnSave.Click();
  EXPECT_EQ(h.dialogs.shown,
            (std::vector<Dialog>{{"info", u"Saved (id:100, lang:HU), but not the English row: Connection refused."}}));
  // The list is reloaded even after a half save.
  EXPECT_EQ(h.service->calls.back(), "getWordsByGroupId(-1,)");
  EXPECT_EQ(h.GridRows()[h.sgExpressions.Row() - 1], "100|Food|szilva|") << "the half pair, to be completed";
}

// The language that exists is modified, and the missing one is added under the same id. Both take
// the newly picked group.
TEST_F(WindowTest, ModifyingAPairChangesBothAndAddsTheMissingLanguage) {
  Start();
  h.form.Run(&TfrmExp::ShowPairsView);
  h.sgExpressions.SelectRow(1);  // 3|Food|kenyér| (by Hungarian text)
  h.btnModify.Click();
  EXPECT_EQ(h.edtId.Text(), u"3");
  EXPECT_EQ(h.edtExpression.Text(), u"kenyér");
  EXPECT_EQ(h.edtEnglish.Text(), u"");
  // Emptying the Hungarian text is refused before any call.
  h.edtExpression.Erase();
  h.btnSave.Click();
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Type an expression."}})) << "a stored row keeps a text";
  EXPECT_TRUE(h.service->calls.empty());
  h.edtExpression.Type(u"kenyér");
  h.edtEnglish.Type(u"bread");
  h.cbxGroup.Pick(1);
  h.btnSave.Click();
  // The Hungarian row exists, so it is modified. The English one is added under id 3, group 1.
  EXPECT_EQ(h.service->calls, (Calls{"modifyExpression(3,HU,1,kenyÃ©r)", "addExpression(3,EN,1,bread)",
                                     "getWordsByGroupId(-1,)"}));
  EXPECT_EQ(h.dialogs.shown.back(), (Dialog{"info", u"Saved (id:3, lang:HU, EN)"}));
  EXPECT_EQ(h.GridRows()[h.sgExpressions.Row() - 1], "3|Animals|kenyér|bread");
}

// ---- Add, modify, save ----

struct AddIdCase {
  const char* name;
  std::u16string idText;
  // The id that the add call must carry.
  int32_t sent;
};

void PrintTo(const AddIdCase& c, std::ostream* os) { *os << c.name; }

class AddIdTest : public WindowTest, public testing::WithParamInterface<AddIdCase> {};

TEST_P(AddIdTest, SendsTheIdFieldAsAnInteger) {
  Start();
  h.btnAdd.Click();
  h.edtId.Type(GetParam().idText);
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(3);
  h.cbxLanguage.Pick(1);
  h.btnSave.Click();
  ASSERT_FALSE(h.service->calls.empty());
  EXPECT_EQ(h.service->calls[0], "addExpression(" + std::to_string(GetParam().sent) + ",HU,3,alma)");
}

// The whole field must be an integer. Blanks before it are allowed, but a trailing letter makes it
// -1, like an empty field. A '$' prefix reads hexadecimal, so "$1F" gives 31.
INSTANTIATE_TEST_SUITE_P(Cases, AddIdTest,
                         testing::Values(AddIdCase{"Empty", u"", -1}, AddIdCase{"LeadingBlank", u" 7", 7},
                                         AddIdCase{"TrailingLetter", u"7a", -1}, AddIdCase{"Hex", u"$1F", 31}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, SuccessfulAddSendsUtf8ShowsSavedReloadsAndBrowses) {
  Start();
  h.btnAdd.Click();
  h.edtId.Type(u"12");
  h.edtExpression.Type(u"tűzőgép");
  h.cbxGroup.Pick(2);
  h.cbxLanguage.Pick(1);
  h.btnSave.Click();
  // The text goes out in wire form and comes back decoded as the grid's last row, with the typed
  // id 12 kept.
  EXPECT_EQ(h.service->calls, (Calls{"addExpression(12,HU,2,tÅ±zÅ\u0091gÃ©p)", "getWordsByGroupId(-1,)"}));
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Saved (id:12, lang:HU)"}}));
  EXPECT_EQ(h.GridRows().back(), "12|2|HU|tűzőgép");
  EXPECT_EQ(h.form.Mode(), emBrowse);
  // After a successful save the fields are emptied and browsing resumes.
  EXPECT_EQ(h.edtId.Text(), u"");
  EXPECT_EQ(h.edtExpression.Text(), u"");
  EXPECT_EQ(h.ButtonStates(), "1100110");
}

// With neither a group nor a language picked, the group is asked for first, and the window stays
// in adding.
TEST_F(WindowTest, SaveWithoutAGroupAsksForOneAndSendsNothing) {
  Start();
  h.btnAdd.Click();
  h.edtExpression.Type(u"alma");
  h.btnSave.Click();
  EXPECT_TRUE(h.service->calls.empty());
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Select a group."}}));
  EXPECT_EQ(h.form.Mode(), emAdd);
}

struct RefusedSaveCase {
  const char* name;
  bool modify;         // else add
  int language;        // picked while adding
  std::u16string text;
  std::u16string message;
};

void PrintTo(const RefusedSaveCase& c, std::ostream* os) { *os << c.name; }

class RefusedSaveTest : public WindowTest, public testing::WithParamInterface<RefusedSaveCase> {};

// Each refusal shows one info message, sends nothing, and keeps both the mode and the typed text.
TEST_P(RefusedSaveTest, SaysWhatIsMissingSendsNothingAndKeepsTheMode) {
  const RefusedSaveCase& c = GetParam();
  Start();
  if (c.modify) {
    h.btnModify.Click();
    h.edtExpression.Erase();
  } else {
    h.btnAdd.Click();
    h.cbxGroup.Pick(1);
    h.cbxLanguage.Pick(c.language);
  }
  h.edtExpression.Type(c.text);
  h.btnSave.Click();
  EXPECT_TRUE(h.service->calls.empty());
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", c.message}}));
  EXPECT_EQ(h.form.Mode(), c.modify ? emModify : emAdd);
  EXPECT_EQ(h.edtExpression.Text(), c.text);
}

// The language is checked before the text. Text made only of blanks and tabs counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSaveTest,
    testing::Values(RefusedSaveCase{"AddWithoutLanguage", false, 0, u"alma", u"Choose a language."},
                    RefusedSaveCase{"AddWithoutText", false, 1, u"", u"Type an expression."},
                    RefusedSaveCase{"AddWithBlanks", false, 2, u" \t ", u"Type an expression."},
                    RefusedSaveCase{"ModifyToBlanks", true, 0, u"   ", u"Type an expression."}),
    [](const auto& info) { return std::string(info.param.name); });

// Only adding asks for a language: a stored row that has none is modified with an empty language.
TEST_F(WindowTest, ARowStoredWithoutALanguageCanStillBeModified) {
  h.service->rows = {{20, 1, "", u"kutya"}};
  Start();
  h.btnModify.Click();
  h.edtExpression.Type(u"s");
  h.btnSave.Click();
  EXPECT_EQ(h.service->calls, (Calls{"modifyExpression(20,,1,kutyas)", "getWordsByGroupId(-1,)"}));
}

// When the service answers a save with no record, the window says the expression was not saved,
// keeps the mode and fields, and skips the reload.
TEST_F(WindowTest, SaveThatGetsNoRecordSaysNotSavedAndStaysInItsMode) {
  Start();
  h.service->saveAnswersNothing = true;
  h.btnAdd.Click();
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(1);
  h.cbxLanguage.Pick(1);
  h.btnSave.Click();
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Expression not saved!"}}));
  EXPECT_EQ(h.form.Mode(), emAdd);
  EXPECT_EQ(h.edtExpression.Text(), u"alma");
  EXPECT_EQ(h.service->calls.size(), 1u) << "no reload";
}

// The server's text ends with an apostrophe, so no full stop is added. The mode and fields stay
// for another try.
TEST_F(WindowTest, FailedSaveShowsTheErrorAndKeepsModeAndFields) {
  Start();
  h.service->failing["addExpression"] = "Internal Server Error (500) - 'http://127.0.0.1/x'";
  h.btnAdd.Click();
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(1);
  h.cbxLanguage.Pick(1);
  h.btnSave.Click();
  EXPECT_EQ(h.dialogs.shown,
            (std::vector<Dialog>{{"error", u"Internal Server Error (500) - 'http://127.0.0.1/x'"}}));
  EXPECT_EQ(h.form.Mode(), emAdd);
  EXPECT_EQ(h.edtExpression.Text(), u"alma");
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 1);
}

// The save worked and says so first. The failed reload then shows its error, with a full stop
// after the final letter, and leaves the window in its mode with the fields kept.
TEST_F(WindowTest, SaveWhoseReloadFailsHasShownSavedAndStaysInItsMode) {
  Start();
  h.service->failing["getWordsByGroupId"] = "Connection refused";
  h.btnAdd.Click();
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(1);
  h.cbxLanguage.Pick(2);
  h.btnSave.Click();
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Saved (id:100, lang:EN)"},
                                                  {"error", u"Connection refused."}}));
  EXPECT_EQ(h.form.Mode(), emAdd);
  EXPECT_EQ(h.edtExpression.Text(), u"alma");
}

TEST_F(WindowTest, ModifyOpensTheSelectedExpressionWithKeyFieldsLocked) {
  Start();
  h.sgExpressions.SelectRow(3);
  h.btnModify.Click();
  EXPECT_EQ(h.form.Mode(), emModify);
  // The fields take the selected row's id, group position, language position and text.
  EXPECT_EQ(h.edtId.Text(), u"2");
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 2);
  EXPECT_EQ(h.cbxLanguage.ItemIndex(), 1);
  EXPECT_EQ(h.edtExpression.Text(), u"őszibarack");
  EXPECT_EQ(h.EditStates(), "11100");
  EXPECT_FALSE(h.chgTimer.Running());
  EXPECT_TRUE(h.service->calls.empty());

  // Type appends, so the text becomes "őszibarackfa", and the group moves to position 3.
  h.edtExpression.Type(u"fa");
  h.cbxGroup.Pick(3);
  h.btnSave.Click();
  // Modify sends the text in wire form, compared here as its UTF-8 bytes.
  EXPECT_EQ(h.service->calls[0], "modifyExpression(2,HU,3," + WideToUtf8(Wire(u"őszibarackfa")) + ")");
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Saved (id:2, lang:HU)"}}));
  // The row keeps its place, grid row 3.
  EXPECT_EQ(h.GridRows()[2], "2|3|HU|őszibarackfa");
  EXPECT_EQ(h.form.Mode(), emBrowse);
}

TEST_F(WindowTest, ModifyFindsLanguageIgnoringCaseAndBlanksAndUnknownGroupSelectsEmptyEntry) {
  // No group list entry has id 42, and the language has blanks and small letters.
  h.service->rows = {{9, 42, " en ", u"orphan"}};
  Start();
  h.btnModify.Click();
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 0);
  // The language matches EN at position 2 once case and blanks are set aside. The unknown group
  // selects the empty entry, so saving asks for a group.
  EXPECT_EQ(h.cbxLanguage.ItemIndex(), 2);
  h.btnSave.Click();
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"info", u"Select a group."}}));
}

TEST_F(WindowTest, ModifyWithAnUnknownLanguageSelectsNoEntry) {
  h.service->rows = {{9, 1, "DE", u"Hund"}};
  Start();
  h.btnModify.Click();
  // A language that is not in the list selects no entry at all.
  EXPECT_EQ(h.cbxLanguage.ItemIndex(), -1);
  h.btnSave.Click();
  // The save goes out with an empty language.
  EXPECT_EQ(h.service->calls, (Calls{"modifyExpression(9,,1,Hund)"}));
}

// ---- Delete ----

TEST_F(WindowTest, CancelInTheConfirmationSendsNothing) {
  Start();
  // The fake dialog answers the confirmation with Cancel.
  h.dialogs.answerOk = false;
  h.btnDelete.Click();
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"confirm", u"Are you soure?"}}));
  EXPECT_TRUE(h.service->calls.empty());
  EXPECT_EQ(h.GridRows().size(), 5u);
}

TEST_F(WindowTest, ConfirmedDeleteSaysRowDeletedAndReloads) {
  Start();
  h.sgExpressions.SelectRow(2);
  h.btnDelete.Click();
  // The selected row 2 is the English row of id 1.
  EXPECT_EQ(h.service->calls, (Calls{"deleteWord(1,EN)", "getWordsByGroupId(-1,)"}));
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"confirm", u"Are you soure?"}, {"info", u"Row deleted."}}));
  EXPECT_EQ(h.GridRows().size(), 4u);
  EXPECT_EQ(h.sgExpressions.Row(), 2) << "the row after the deleted one";
}

// Deleting the only row leaves the empty grid row and the no-row button table.
TEST_F(WindowTest, DeletingTheLastExpressionDisablesModifyAndDelete) {
  h.service->rows = {{1, 1, "HU", u"egy"}};
  Start();
  h.btnDelete.Click();
  EXPECT_EQ(h.GridRows(), (Rows{"|||"}));
  EXPECT_EQ(h.ButtonStates(), "1000010");
}

TEST_F(WindowTest, DeleteThatReturnsFalseShowsNothingAndKeepsTheList) {
  Start();
  h.service->rows.clear();  // deleted meanwhile by someone else
  h.btnDelete.Click();
  // The fake finds no such row and returns false. No message follows the confirmation, there is no
  // reload, and the grid is unchanged.
  EXPECT_EQ(h.service->calls, (Calls{"deleteWord(1,HU)"}));
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"confirm", u"Are you soure?"}}));
  EXPECT_EQ(h.GridRows().size(), 5u);
}

// ---- Errors ----

TEST_F(WindowTest, FailedListLoadFreesTheRecordsWhileTheGridKeepsItsRows) {
  // A failed list load empties the held records, while the grid keeps the rows it showed. The next
  // good load refills them.
  Start();
  h.service->failing["getWordsByGroupId"] = "Connection refused";
  h.btnFilter.Click();
  h.cbxLanguage.Pick(2);
  h.chgTimer.Advance(800);
  EXPECT_TRUE(h.form.Expressions().empty());
  EXPECT_EQ(h.GridRows().size(), 5u);
  h.service->failing.clear();
  h.btnClearFilter.Click();
  EXPECT_EQ(h.form.Expressions().size(), 5u);
}

TEST_F(WindowTest, ModifyAndDeleteDoNothingWhenTheRowHasNoRecord) {
  Start();
  h.service->failing["getWordsByGroupId"] = "Connection refused";
  h.btnDelete.Click();  // deleted, but the reload fails after the records were freed
  EXPECT_TRUE(h.form.Expressions().empty());
  EXPECT_EQ(h.GridRows().size(), 5u);
  h.dialogs.shown.clear();
  h.service->calls.clear();
  // Modify stays enabled because the grid still shows rows. With no record behind the row, Modify
  // and Delete do nothing: no dialog and no call.
  ASSERT_TRUE(h.btnModify.Enabled());
  h.btnModify.Click();
  h.btnDelete.Click();
  EXPECT_EQ(h.form.Mode(), emBrowse);
  EXPECT_TRUE(h.dialogs.shown.empty());
  EXPECT_TRUE(h.service->calls.empty());
}

TEST_F(WindowTest, ServiceDownAtStartOpensWithTheLayoutStates) {
  h.service->failing["getGroups"] = "Couldn't connect to server - URL:http://localhost/x - SOAPAction:\"\"";
  // With getGroups failing at start, the error is shown and the group list stays empty. The grid
  // has blank headings, and the buttons keep the layout's states: everything on but Clear filter.
  h.Start();
  EXPECT_EQ(h.dialogs.shown,
            (std::vector<Dialog>{
                {"error", u"Couldn't connect to server - URL:http://localhost/x - SOAPAction:\"\""}}));
  EXPECT_EQ(h.cbxGroup.Count(), 0);
  EXPECT_EQ(h.sgExpressions.RowTexts(0), (std::vector<std::u16string>{u"", u"", u"", u""}));
  EXPECT_EQ(h.ButtonStates(), "1111110");
}

// Every failing action shows the error with a full stop, except the fetch by id. The steps below
// give the confirmation, then four errors: delete, save, group filter and Clear filter's reload.
TEST_F(WindowTest, ServiceDownShowsErrorsForEveryActionButTheIdFilter) {
  Start();
  for (const char* op : {"getWordsByGroupId", "getWordById", "deleteWord", "addExpression", "modifyExpression"})
    h.service->failing[op] = "Failed to connect to 127.0.0.1 port 1: Connection refused";
  const std::u16string shown = u"Failed to connect to 127.0.0.1 port 1: Connection refused.";

  h.btnDelete.Click();
  h.btnAdd.Click();
  h.edtExpression.Type(u"alma");
  h.cbxGroup.Pick(1);
  h.cbxLanguage.Pick(1);
  h.btnSave.Click();
  // The failed save left the window adding; Cancel returns it to browsing so that Filter can be
  // clicked.
  h.btnCancel.Click();
  h.btnFilter.Click();
  h.edtId.Type(u"1");
  h.cbxLanguage.Pick(1);
  h.chgTimer.Advance(800);  // by id: swallowed
  // Erasing the id is a change, so it starts the timer again. Without an id, the fetch goes by
  // group and language.
  h.edtId.Erase();
  h.chgTimer.Advance(800);  // by group and language: shown
  h.btnClearFilter.Click();
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"confirm", u"Are you soure?"},
                                                  {"error", shown},
                                                  {"error", shown},
                                                  {"error", shown},
                                                  {"error", shown}}));
}

// A service proxy that cannot be created is reported twice, with the same text and a full stop
// added. The window still opens with the layout's button states.
TEST_F(WindowTest, ProxyThatCannotBeCreatedIsReportedAndTheWindowStillOpens) {
  h.serviceCreationError = "Invalid url 'ftp://x' - only supports 'http' and 'https' schemes";
  h.Start();
  ASSERT_EQ(h.dialogs.shown.size(), 2u);
  EXPECT_EQ(h.dialogs.shown[0], (Dialog{"error", u"Invalid url 'ftp://x' - only supports 'http' and 'https' schemes."}));
  EXPECT_EQ(h.dialogs.shown[1], h.dialogs.shown[0]);
  EXPECT_EQ(h.ButtonStates(), "1111110");
}

TEST_F(WindowTest, ExitClosesTheWindow) {
  Start();
  h.Exit1.Click();
  EXPECT_TRUE(h.window.closed);
}

struct ErrorTextCase {
  const char* name;
  std::string message;
  std::u16string shown;
};

void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << c.name; }

class ErrorDisplayTest : public testing::TestWithParam<ErrorTextCase> {};

// A full stop is added only when the last character's code is above that of '.'. That covers
// letters, digits, '/' and Latin-1 letters, but not '.', a blank, an apostrophe, ')' or '!'. An
// empty message stays empty.
TEST_P(ErrorDisplayTest, AppendsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  FakeWindowHarness h;
  // The message's bytes are shown as Latin-1, so the byte 0xE1 appears as á.
  h.form.ShowException(Exception(GetParam().message));
  EXPECT_EQ(h.dialogs.shown, (std::vector<Dialog>{{"error", GetParam().shown}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorDisplayTest,
    testing::Values(ErrorTextCase{"Letter", "Not found", u"Not found."},
                    ErrorTextCase{"Digit", "Error 404", u"Error 404."},
                    ErrorTextCase{"FullStop", "Done.", u"Done."},
                    ErrorTextCase{"Blank", "Trailing ", u"Trailing "},
                    ErrorTextCase{"Apostrophe", "Not Found (404) - 'http://h/x'", u"Not Found (404) - 'http://h/x'"},
                    ErrorTextCase{"Parenthesis", "Failed (x)", u"Failed (x)"},
                    ErrorTextCase{"Exclamation", "Stop!", u"Stop!"},
                    ErrorTextCase{"Slash", "at /", u"at /."},
                    ErrorTextCase{"Latin1Letter", "Hib\xE1", u"Hibá."},
                    ErrorTextCase{"Empty", "", u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorDisplaySilentAbortTest, IsNeverShown) {
  FakeWindowHarness h;
  // An EAbort is a silent abort and shows no dialog.
  h.form.ShowException(EAbort());
  EXPECT_TRUE(h.dialogs.shown.empty());
}

}  // namespace
}  // namespace glossix::client::test
