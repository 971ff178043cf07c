// The Groups dialog's logic over in-memory controls and an in-memory service:
// listing, selecting, adding and renaming with their messages and errors, the
// Hungarian round trip of a name, and the Expressions window's "Edit Groups"
// item that opens the dialog and reloads its group list after a change.
#include <gtest/gtest.h>

#include "client/text/ExpressionText.h"
#include "tests/client/window/window_fakes.h"

namespace glossix::client::test {
namespace {

using Rows = std::vector<std::string>;
using Calls = std::vector<std::string>;
using Dialogs = std::vector<Dialog>;

// Gives a name in the form the fake service stores and logs, so expectations can be written from
// the readable text.
std::u16string Wire(std::u16string_view text) { return ExpressionTextToWire(text); }

// "Időjárás 2" as it travels: one character per UTF-8 byte (ő is C5 91, á is C3 A1).
constexpr char16_t kIdojaras2Wire[] = u"Id\u00C5\u0091j\u00C3\u00A1r\u00C3\u00A1s 2";

class GroupsTest : public testing::Test {
 protected:
  // The ids are deliberately out of order (3, 1, 2) so the tests can check that the dialog keeps
  // the service's order instead of sorting; Gyümölcs is stored in wire form and must come back
  // decoded.
  void SetUp() override { service.groups = {{3, u"Food"}, {1, u"Animals"}, {2, Wire(u"Gyümölcs")}}; }

  // Opens the dialog and forgets the opening's calls.
  void Open() {
    g.Show();
    service.calls.clear();
  }
  // Erase fires one change to the empty text before the characters are typed, so the field ends
  // with exactly `name` whatever a selection had put there.
  void TypeName(std::u16string_view name) {
    g.edtName.Erase();
    g.edtName.Type(name);
  }

  // Declared before `g`, so the service and dialogs are built first and destroyed last; the
  // harness only holds references to them.
  FakeService service;
  FakeDialogs dialogs;
  FakeGroupsHarness g{service, dialogs};
};

// The only call when the dialog opens is one list fetch, and opening alone leaves the form
// unchanged.
TEST_F(GroupsTest, OpenListsIdsAndNamesInTheServicesOrderWithNoneSelected) {
  g.Show();
  EXPECT_EQ(service.calls, (Calls{"getGroups()"}));
  EXPECT_EQ(g.lvGroups.Rows(), (Rows{"3|Food", "1|Animals", "2|Gyümölcs"}));
  EXPECT_EQ(g.lvGroups.ItemIndex(), -1);
  EXPECT_EQ(g.edtName.Text(), u"");
  EXPECT_TRUE(g.btnAdd.Enabled());
  EXPECT_FALSE(g.btnRename.Enabled());
  EXPECT_TRUE(g.btnClose.Enabled());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(g.form.Changed());
}

// Clearing the selection with -1 disables Rename but leaves the field's text as it was; selecting
// makes no service call.
TEST_F(GroupsTest, SelectingAGroupPutsItsNameIntoTheFieldAndClearingKeepsTheText) {
  Open();
  g.lvGroups.Pick(2);
  EXPECT_EQ(g.edtName.Text(), u"Gyümölcs");
  EXPECT_TRUE(g.btnRename.Enabled());
  g.lvGroups.Pick(-1);
  EXPECT_EQ(g.edtName.Text(), u"Gyümölcs");
  EXPECT_FALSE(g.btnRename.Enabled());
  EXPECT_TRUE(service.calls.empty());
}

// Row 0 is selected but Add ignores it. Spaces and the tab are trimmed, the new group gets id 50
// from the fake's counter, and it lands at index 3 because the fake appends it last.
TEST_F(GroupsTest, AddSendsTheTrimmedNameAsUtf8ReloadsAndSelectsTheNewGroup) {
  Open();
  g.lvGroups.Pick(0);
  TypeName(u"  Időjárás 2\t");
  g.btnAdd.Click();
  EXPECT_EQ(service.calls, (Calls{"addGroup(" + WideToUtf8(kIdojaras2Wire) + ")", "getGroups()"}));
  EXPECT_EQ(service.groups.back(), std::make_pair(50, std::u16string(kIdojaras2Wire)));
  EXPECT_EQ(g.lvGroups.Rows(), (Rows{"3|Food", "1|Animals", "2|Gyümölcs", "50|Időjárás 2"}));
  EXPECT_EQ(g.lvGroups.ItemIndex(), 3);
  EXPECT_EQ(g.edtName.Text(), u"Időjárás 2");
  EXPECT_TRUE(g.btnRename.Enabled());
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(g.form.Changed());
}

TEST_F(GroupsTest, RenameSendsTheSelectedIdAndTheNewNameReloadsAndKeepsItSelected) {
  Open();
  g.lvGroups.Pick(2);
  // Typing appends to the selected name, giving "Gyümölcsök ", which is trimmed to "Gyümölcsök"
  // before it is sent with id 2.
  g.edtName.Type(u"ök ");
  g.btnRename.Click();
  EXPECT_EQ(service.calls, (Calls{"modifyGroup(2," + WideToUtf8(Wire(u"Gyümölcsök")) + ")", "getGroups()"}));
  EXPECT_EQ(g.lvGroups.Rows(), (Rows{"3|Food", "1|Animals", "2|Gyümölcsök"}));
  EXPECT_EQ(g.lvGroups.ItemIndex(), 2);
  EXPECT_EQ(g.edtName.Text(), u"Gyümölcsök");
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(g.form.Changed());
}

// The first Enter adds group 50 and selects it, so the second Enter renames that same group
// instead of adding another.
TEST_F(GroupsTest, EnterRenamesWhileAGroupIsSelectedAndAddsOtherwise) {
  Open();
  TypeName(u"Sport");
  g.Enter();
  ASSERT_EQ(service.calls, (Calls{"addGroup(Sport)", "getGroups()"}));
  EXPECT_EQ(g.lvGroups.ItemIndex(), 3) << "the new group is selected";
  TypeName(u"Sports");
  g.Enter();
  EXPECT_EQ(service.calls, (Calls{"addGroup(Sport)", "getGroups()", "modifyGroup(50,Sports)", "getGroups()"}));
  EXPECT_EQ(g.lvGroups.Rows().back(), "50|Sports");
}

TEST_F(GroupsTest, AnEmptyNameIsRefusedWithAMessageAndNothingIsSent) {
  Open();
  // Three blank names, each tried as an add (no selection) and as a rename (row 1 selected): six
  // attempts, each showing exactly one message and keeping the selection.
  for (const char16_t* name : {u"", u"   ", u" \t\r\n "}) {
    for (bool rename : {false, true}) {
      SCOPED_TRACE(WideToUtf8(name) + (rename ? " rename" : " add"));
      dialogs.shown.clear();
      g.lvGroups.Pick(rename ? 1 : -1);
      TypeName(name);
      g.Enter();
      EXPECT_EQ(dialogs.shown, (Dialogs{{"info", u"Enter a group name."}}));
      EXPECT_EQ(g.lvGroups.ItemIndex(), rename ? 1 : -1);
    }
  }
  EXPECT_TRUE(service.calls.empty());
  EXPECT_FALSE(g.form.Changed());
}

// Each case must show exactly one message naming the other group's id and stored name.
TEST_F(GroupsTest, ANameAnotherGroupHasIgnoringCaseIsRefused) {
  struct Case {
    int selected;  // -1: add
    std::u16string name;
  };
  Open();
  // " GYÜMÖLCS " is trimmed, and its non-ASCII capitals must match the decoded Gyümölcs. Case 0
  // renames Food (id 3) to a name group 1 already has.
  for (const Case& c : {Case{-1, u"ANIMALS"}, Case{-1, u" GYÜMÖLCS "}, Case{0, u"animals"}}) {
    SCOPED_TRACE(WideToUtf8(c.name));
    dialogs.shown.clear();
    g.lvGroups.Pick(c.selected);
    TypeName(c.name);
    g.Enter();
    const std::u16string taken = c.name == u"animals" || c.name == u"ANIMALS"
                                     ? u"Group 1 has the name \"Animals\" already."
                                     : u"Group 2 has the name \"Gyümölcs\" already.";
    EXPECT_EQ(dialogs.shown, (Dialogs{{"info", taken}}));
  }
  EXPECT_TRUE(service.calls.empty());
  // A group may change the case of its own name.
  g.lvGroups.Pick(1);
  TypeName(u"ANIMALS");
  g.btnRename.Click();
  EXPECT_EQ(service.calls, (Calls{"modifyGroup(1,ANIMALS)", "getGroups()"}));
  EXPECT_TRUE(g.form.Changed());
}

TEST_F(GroupsTest, RenameWithoutASelectedGroupAsksForOne) {
  Open();
  TypeName(u"x");
  // Run calls the handler directly and so bypasses FakeButton::Click, which drops clicks on a
  // disabled button.
  g.form.Run(&TfrmGroups::btnRenameClick);  // the button is disabled; the handler still refuses
  EXPECT_EQ(dialogs.shown, (Dialogs{{"info", u"Select a group."}}));
  EXPECT_TRUE(service.calls.empty());
}

// With this flag both addGroup and modifyGroup return null. No reload follows either save, so the
// list, the selection and the typed text stay as they were.
TEST_F(GroupsTest, NoObjectFromTheServiceSaysGroupNotSavedAndReloadsNothing) {
  Open();
  service.groupSaveAnswersNothing = true;
  TypeName(u"Új");
  g.btnAdd.Click();
  g.lvGroups.Pick(0);
  TypeName(u"Étel");
  g.btnRename.Click();
  EXPECT_EQ(dialogs.shown, (Dialogs{{"info", u"Group not saved!"}, {"info", u"Group not saved!"}}));
  EXPECT_EQ(service.calls, (Calls{"addGroup(" + WideToUtf8(Wire(u"Új")) + ")",
                                  "modifyGroup(3," + WideToUtf8(Wire(u"Étel")) + ")"}));
  EXPECT_EQ(g.lvGroups.Rows(), (Rows{"3|Food", "1|Animals", "2|Gyümölcs"}));
  EXPECT_EQ(g.lvGroups.ItemIndex(), 0);
  EXPECT_EQ(g.edtName.Text(), u"Étel");
  EXPECT_FALSE(g.form.Changed());
}

// Erasing index 1 removes Animals (id 1) after it was listed, so modifyGroup finds no such id and
// returns null.
TEST_F(GroupsTest, RenamingAGroupThatIsGoneSaysGroupNotSaved) {
  Open();
  g.lvGroups.Pick(1);
  service.groups.erase(service.groups.begin() + 1);  // removed behind the dialog's back
  TypeName(u"Pets");
  g.btnRename.Click();
  EXPECT_EQ(dialogs.shown, (Dialogs{{"info", u"Group not saved!"}}));
  EXPECT_FALSE(g.form.Changed());
}

// Judging by the expected texts, a full stop is added to the first message but not to the second,
// which ends in a quote.
TEST_F(GroupsTest, FaultsAreShownLikeTheWindowsAndLeaveTheListAsItWas) {
  struct Case {
    const char* operation;
    const char* message;
    const char16_t* shown;  // with the window's full-stop rule
  } cases[] = {
      {"addGroup", "Couldn't connect to server", u"Couldn't connect to server."},
      {"modifyGroup", "Internal Server Error (500) - 'http://127.0.0.1/x'",
       u"Internal Server Error (500) - 'http://127.0.0.1/x'"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    dialogs.shown.clear();
    service.calls.clear();
    // The fake throws before changing anything, so its groups stay the same. Row 1 stays selected
    // for both the rename and the add.
    service.failing = {{c.operation, c.message}};
    g.lvGroups.Pick(1);
    TypeName(u"Háziállatok");
    if (std::string(c.operation) == "addGroup") g.btnAdd.Click(); else g.btnRename.Click();
    EXPECT_EQ(dialogs.shown, (Dialogs{{"error", c.shown}}));
    // Only the failing call is logged; no getGroups follows it.
    EXPECT_EQ(service.calls.size(), 1u) << "no reload";
    EXPECT_EQ(g.lvGroups.Rows(), (Rows{"3|Food", "1|Animals", "2|Gyümölcs"}));
    EXPECT_EQ(g.lvGroups.ItemIndex(), 1);
    EXPECT_EQ(g.edtName.Text(), u"Háziállatok");
  }
  EXPECT_FALSE(g.form.Changed());
}

// With no failingFrom entry every getGroups call fails: both the one at opening and the reload
// after the add.
TEST_F(GroupsTest, AFailedListIsShownAndASaveWhoseReloadFailsStillCountsAsAChange) {
  service.failing = {{"getGroups", "Connection refused"}};
  g.Show();
  EXPECT_EQ(dialogs.shown, (Dialogs{{"error", u"Connection refused."}}));
  EXPECT_EQ(g.lvGroups.Count(), 0);
  EXPECT_FALSE(g.btnRename.Enabled());

  TypeName(u"Sport");
  g.btnAdd.Click();
  EXPECT_EQ(dialogs.shown, (Dialogs{{"error", u"Connection refused."}, {"error", u"Connection refused."}}));
  // The add itself succeeded, so the form counts as changed even though the reload that followed
  // failed.
  EXPECT_EQ(service.groups.back(), std::make_pair(50, std::u16string(u"Sport")));
  EXPECT_TRUE(g.form.Changed()) << "the group was added; the window must reload";
}

TEST_F(GroupsTest, CloseClosesTheDialog) {
  Open();
  g.btnClose.Click();
  EXPECT_TRUE(g.window.closed);
  EXPECT_TRUE(service.calls.empty());
}

// The names cover Hungarian double-acute letters, the euro sign, an emoji made of two UTF-16 units
// and other non-Hungarian letters.
TEST_F(GroupsTest, HungarianAndWiderNamesRoundTripAsUtf8) {
  Open();
  const std::u16string names[] = {u"Időjárás 2", u"ŐSZ és TÉL: áéíóöőúüű", u"Pénz €", u"Arcok 😀", u"İ ł ß"};
  for (const std::u16string& name : names) {
    SCOPED_TRACE(WideToUtf8(name));
    g.lvGroups.Pick(-1);
    TypeName(name);
    g.btnAdd.Click();
    // Stored as its UTF-8 bytes, one character per byte; shown as typed.
    EXPECT_EQ(WideToAnsi(service.groups.back().second), WideToUtf8(name));
    ASSERT_GE(g.lvGroups.ItemIndex(), 0);
    EXPECT_EQ(g.lvGroups.Cell(g.lvGroups.ItemIndex(), 1), name);
    EXPECT_EQ(g.edtName.Text(), name);
    // Renamed to itself: what comes back is what was typed.
    g.btnRename.Click();
    EXPECT_EQ(g.lvGroups.Cell(g.lvGroups.ItemIndex(), 1), name);
  }
  EXPECT_TRUE(dialogs.shown.empty());
}

// ---- The Expressions window's "Edit Groups" ----

class EditGroupsTest : public testing::Test {
 protected:
  // Start runs FormCreate and then FormShow; the calls they make are cleared so each test sees
  // only its own.
  void SetUp() override {
    FakeService& s = *h.service;
    s.groups = {{1, u"Animals"}, {2, Wire(u"Gyümölcs")}, {3, u"Food"}};
    s.rows = {{1, 1, "HU", u"kutya"}, {2, 2, "HU", Wire(u"őszibarack")}, {3, 3, "EN", u"bread"}};
    h.Start();
    h.service->calls.clear();
  }
  // What the user does in the dialog: add "Időjárás 2" and rename group 2.
  bool AddAndRename(IGlossixService& service) {
    // Here the groups are in id order, so after the add, row 1 is group 2. Selecting it fills the
    // field with "Gyümölcs", and typing "fák" makes "Gyümölcsfák".
    FakeGroupsHarness g(service, h.dialogs);
    g.Show();
    g.edtName.Type(u"Időjárás 2");
    g.btnAdd.Click();
    g.lvGroups.Pick(1);
    g.edtName.Type(u"fák");
    g.btnRename.Click();
    g.btnClose.Click();
    return g.form.Changed();
  }

  FakeWindowHarness h;
};

// The expected calls are the dialog's own five (fetch, add, reload, rename, reload) and then one
// reload by the window because the dialog reported a change.
TEST_F(EditGroupsTest, AfterAChangeTheWindowReloadsItsGroupsAndKeepsModeFieldsAndGrid) {
  h.btnAdd.Click();
  h.edtExpression.Type(u"körte");
  h.cbxGroup.Pick(2);
  h.cbxLanguage.Pick(1);
  const Rows grid = h.GridRows();
  h.dialogs.editGroups = [this](IGlossixService& s) { return AddAndRename(s); };
  h.EditGroups1.Click();
  EXPECT_EQ(h.service->calls, (Calls{"getGroups()", "addGroup(" + WideToUtf8(kIdojaras2Wire) + ")", "getGroups()",
                                     "modifyGroup(2," + WideToUtf8(Wire(u"Gyümölcsfák")) + ")", "getGroups()",
                                     "getGroups()"}));
  EXPECT_EQ(h.dialogs.shown, (Dialogs{{"groups", u""}}));
  // The combo starts with an empty entry, then the names in the service's order, decoded. Group 2
  // keeps index 2, so the window's selection still points at it after the rename.
  EXPECT_EQ(h.cbxGroup.Items(),
            (std::vector<std::u16string>{u"", u"Animals", u"Gyümölcsfák", u"Food", u"Időjárás 2"}));
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 2) << "the selected group is kept";
  EXPECT_EQ(h.form.Mode(), emAdd);
  EXPECT_EQ(h.edtExpression.Text(), u"körte");
  EXPECT_EQ(h.cbxLanguage.ItemIndex(), 1);
  EXPECT_EQ(h.GridRows(), grid);
  // Only Save and Cancel are enabled, as in add mode before the dialog.
  EXPECT_EQ(h.ButtonStates(), "0011000");

  // Index 4 is Időjárás 2 (id 50). Saving stores the expression with gid 50 and id 100, and the
  // last call fetches every group and language (gid -1, empty language).
  h.cbxGroup.Pick(4);  // the new group can be used at once
  h.btnSave.Click();
  EXPECT_EQ(h.service->calls.back(), "getWordsByGroupId(-1,)");
  EXPECT_EQ(h.GridRows().back(), "100|50|HU|körte");
}

// Advancing 2000 ms covers two 800 ms intervals, yet the last call is still the group reload, so
// the reload neither started nor fired the change timer.
TEST_F(EditGroupsTest, WhileFilteringTheReloadTriggersNoFetch) {
  h.btnFilter.Click();
  h.dialogs.editGroups = [this](IGlossixService& s) { return AddAndRename(s); };
  h.EditGroups1.Click();
  EXPECT_FALSE(h.chgTimer.Running());
  h.chgTimer.Advance(2000);
  EXPECT_EQ(h.service->calls.back(), "getGroups()");
  EXPECT_TRUE(h.form.Filtering());
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 0);
  EXPECT_EQ(h.ButtonStates(), "0000001");
}

TEST_F(EditGroupsTest, ClosingWithoutAChangeReloadsNothing) {
  h.dialogs.editGroups = [this](IGlossixService& s) {
    FakeGroupsHarness g(s, h.dialogs);
    g.Show();
    // The name is empty, so the add is refused with a message and the form reports no change.
    g.btnAdd.Click();  // empty name: refused
    g.btnClose.Click();
    return g.form.Changed();
  };
  h.EditGroups1.Click();
  EXPECT_EQ(h.service->calls, (Calls{"getGroups()"}));
  EXPECT_EQ(h.dialogs.shown, (Dialogs{{"groups", u""}, {"info", u"Enter a group name."}}));
  // Four entries: the empty one and the three groups, unchanged.
  EXPECT_EQ(h.cbxGroup.Count(), 4);
}

// The failure is set after the dialog has finished, so only the window's reload fails. The combo
// keeps the old names, Food stays selected at index 3, and the form still holds three groups.
TEST_F(EditGroupsTest, AFailedReloadIsShownAndLeavesTheGroupListAsItWas) {
  h.cbxGroup.Pick(3);
  h.dialogs.editGroups = [this](IGlossixService& s) {
    const bool changed = AddAndRename(s);
    h.service->failing["getGroups"] = "Connection refused";
    return changed;
  };
  h.EditGroups1.Click();
  EXPECT_EQ(h.dialogs.shown, (Dialogs{{"groups", u""}, {"error", u"Connection refused."}}));
  EXPECT_EQ(h.cbxGroup.Items(), (std::vector<std::u16string>{u"", u"Animals", u"Gyümölcs", u"Food"}));
  EXPECT_EQ(h.cbxGroup.ItemIndex(), 3);
  EXPECT_EQ(h.form.Groups().size(), 3u);
}

TEST(EditGroupsWithoutProxyTest, ShowsTheProxysErrorAndOpensNoDialog) {
  FakeWindowHarness h;
  h.serviceCreationError = "Unknown protocol";
  h.Start();
  // Messages from starting are cleared, so only the click's remain; no "groups" entry means the
  // dialog never opened.
  h.dialogs.shown.clear();
  h.EditGroups1.Click();
  EXPECT_EQ(h.dialogs.shown, (Dialogs{{"error", u"Unknown protocol."}}));
}

}  // namespace
}  // namespace glossix::client::test
