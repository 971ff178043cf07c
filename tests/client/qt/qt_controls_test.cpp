// The Qt control adapters keep the behaviours the window logic relies on:
// edits report program changes, drop-down lists report only user picks, the
// grid's selected row follows a shrinking grid, a running timer is not
// restarted, and the expression field's typing limit spares program text.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "client/qt/QtControls.h"
#include "client/qt/TypingLimit.h"
#include "tests/client/qt/qt_test_support.h"

namespace glossix::client::qt {
namespace {

using test::PickWithKeys;
using test::TestApp;

class QtControlsTest : public testing::Test {
 protected:
  // TestApp is called before any widget is made.
  void SetUp() override { TestApp(); }
};

TEST_F(QtControlsTest, EditReportsEveryChangeAlsoByTheProgramButNotTheSameText) {
  QLineEdit widget;
  QtEdit edit(&widget);
  int changes = 0;
  edit.SetOnChange([&] { ++changes; });
  edit.SetText(u"kő");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.Text(), u"kő");
  // Setting the text it already has raises no change, so the count stays 1.
  edit.SetText(u"kő");
  EXPECT_EQ(changes, 1);
  // Typing by the user is reported like a program change.
  QTest::keyClicks(&widget, "x");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(edit.Text(), u"kőx");
}

TEST_F(QtControlsTest, DropDownListReportsUserPicksOnlyAndKeepsPositionRules) {
  QComboBox widget;
  QtDropDownList list(&widget);
  int changes = 0;
  list.SetOnChange([&] { ++changes; });
  // The empty first item stands for "no choice".
  list.Add(u"");
  list.Add(u"HU");
  list.Add(u"EN");
  EXPECT_EQ(list.ItemIndex(), -1) << "adding selects nothing";
  list.SetItemIndex(2);
  EXPECT_EQ(list.ItemIndex(), 2);
  EXPECT_EQ(list.Text(), u"EN");
  // An index past the end clears the selection instead of keeping the old one. Reading an item
  // outside the range gives "".
  list.SetItemIndex(7);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.Text(), u"");
  EXPECT_EQ(list.ItemText(-1), u"");
  EXPECT_EQ(list.ItemText(3), u"");
  // IndexOf ignores case but needs the whole text: "E" and "EN " are not found.
  EXPECT_EQ(list.IndexOf(u"en"), 2);
  EXPECT_EQ(list.IndexOf(u"E"), -1);
  EXPECT_EQ(list.IndexOf(u"EN "), -1);
  EXPECT_EQ(changes, 0) << "program changes are not reported";

  // This program change is not counted. The two key steps from 0 to 1 to 2 are each reported, so
  // the count becomes 2.
  list.SetItemIndex(0);
  PickWithKeys(&widget, 2);
  EXPECT_EQ(list.ItemIndex(), 2);
  EXPECT_EQ(changes, 2) << "each step of the user's pick is reported";
  // Clearing is a program change and is not reported.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(changes, 2);
}

TEST_F(QtControlsTest, GridMapsHeadingRowAndFixedColumnAndFollowsAShrinkingRowCount) {
  QTableView widget;
  // A new 4-column grid has the heading row 0 and one empty data row, which is selected.
  QtStringGrid grid(&widget, 4);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Row(), 1);
  EXPECT_EQ(grid.Cell(0, 1), u"") << "no row numbers in the fixed column";
  const char16_t* headings[] = {u"id", u"gid", u"lang", u"expression"};
  // Grid row 0 becomes the horizontal headers, and grid column 0 becomes the vertical header. Grid
  // cell (col, row) is therefore model index (row-1, col-1): model (2,2) is grid (3,3), which
  // holds "d3".
  for (int col = 0; col < 4; ++col) grid.SetCell(col, 0, headings[col]);
  grid.SetRowCount(5);
  for (int row = 1; row < 5; ++row)
    for (int col = 0; col < 4; ++col) grid.SetCell(col, row, std::u16string(1, u'a' + col) + char16_t(u'0' + row));
  EXPECT_EQ(widget.model()->headerData(2, Qt::Horizontal).toString(), "expression");
  EXPECT_EQ(widget.model()->headerData(2, Qt::Vertical).toString(), "a3");
  EXPECT_EQ(widget.model()->index(2, 2).data().toString(), "d3");
  EXPECT_EQ(grid.Cell(0, 0), u"id");
  EXPECT_EQ(grid.Cell(3, 0), u"expression");
  EXPECT_EQ(grid.Cell(0, 4), u"a4");
  EXPECT_EQ(grid.Cell(2, 4), u"c4");

  // Model row 3 is grid row 4, because of the heading row.
  widget.selectRow(3);  // the user picks grid row 4
  EXPECT_EQ(grid.Row(), 4);
  // Shrinking to 3 rows leaves data rows 1 and 2, so the selection moves to the last one, grid row
  // 2 (model row 1).
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Row(), 2);
  ASSERT_EQ(widget.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(widget.selectionModel()->selectedRows()[0].row(), 1);
  grid.SetRowCount(2);
  EXPECT_EQ(grid.Row(), 1);
  // A row added when the grid grows starts empty.
  grid.SetRowCount(4);
  EXPECT_EQ(grid.Row(), 1) << "growing keeps the selected row";
  EXPECT_EQ(grid.Cell(0, 3), u"");
}

// A list of rows whose cells are read on demand, as the grid asks for them.
class ListRows : public IGridRows {
 public:
  explicit ListRows(std::vector<std::vector<std::u16string>> rows) : rows_(std::move(rows)) {}
  int Count() const override { return static_cast<int>(rows_.size()); }
  // Always 4 columns, whatever the rows hold.
  int Columns() const override { return 4; }
  std::u16string Cell(int col, int index) const override {
    // Every read is counted so the test can tell on-demand reads from copying.
    ++reads;
    return rows_[static_cast<size_t>(index)][static_cast<size_t>(col)];
  }
  mutable int reads = 0;

 private:
  std::vector<std::vector<std::u16string>> rows_;
};

TEST_F(QtControlsTest, GridShowsAListInOneStepAndKeepsItWhileItShowsItsRows) {
  QTableView widget;
  QtStringGrid grid(&widget, 4);
  grid.SetCell(1, 0, u"gid");
  grid.SetRowCount(5);
  widget.selectRow(3);
  auto list = std::make_shared<ListRows>(std::vector<std::vector<std::u16string>>{
      {u"1", u"2", u"HU", u"kő"}, {u"3", u"4", u"EN", u"stone"}, {u"5", u"6", u"EN", u"rock"}});
  ListRows* rows = list.get();
  // The grid holds the only owner after the move. The raw pointer stays valid only while the grid
  // keeps the list.
  grid.ShowRows(std::move(list));  // the grid alone keeps the list now
  // 4 rows: the heading row plus three list rows.
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Row(), 1) << "the first data row is selected after every fill";
  EXPECT_EQ(widget.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(grid.Cell(1, 0), u"gid") << "the heading row stays";
  EXPECT_EQ(grid.Cell(0, 1), u"1");
  EXPECT_EQ(grid.Cell(3, 3), u"rock");
  // The vertical header of model row 1 is list row 1's first cell, "3".
  EXPECT_EQ(widget.model()->headerData(1, Qt::Vertical).toString(), "3");
  EXPECT_EQ(widget.model()->index(0, 2).data().toString(), QString::fromUtf8("kő"));
  // The list holds 12 cells, so fewer than 20 reads means no full copy was made on each fill.
  EXPECT_LT(rows->reads, 20) << "cells are read when asked for, not copied";

  // The set cell takes precedence over the list's cell. It survives shrinking to 3 rows, because
  // grid row 2 is kept.
  grid.SetCell(3, 2, u"pebble");  // a cell set by the program covers the list's
  EXPECT_EQ(grid.Cell(3, 2), u"pebble");
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Cell(3, 2), u"pebble");
  EXPECT_EQ(grid.Cell(0, 1), u"1");
  grid.SetRowCount(4);
  EXPECT_EQ(grid.Cell(3, 3), u"") << "a row added again is empty";

  // A new list, even an empty one, replaces the old list and the cells set by the program.
  grid.ShowRows(std::make_shared<ListRows>(std::vector<std::vector<std::u16string>>{}));
  EXPECT_EQ(grid.RowCount(), 2) << "an empty list shows one empty row";
  EXPECT_EQ(grid.Row(), 1);
  for (int col = 0; col < 4; ++col) EXPECT_EQ(grid.Cell(col, 1), u"");
}

TEST_F(QtControlsTest, RunningTimerIsNotRestarted) {
  QTimer widget;
  widget.setInterval(60000);
  QtTimer timer(&widget);
  timer.Start();
  QTest::qWait(100);
  // After about 100 ms the remaining time is below the interval. A restart would raise it back to
  // nearly 60000.
  const int before = widget.remainingTime();
  timer.Start();  // must not begin the interval again
  EXPECT_TRUE(timer.Running());
  EXPECT_LE(widget.remainingTime(), before);
  timer.Stop();
  EXPECT_FALSE(timer.Running());
}

TEST_F(QtControlsTest, TimerTicksReachTheHandler) {
  QTimer widget;
  widget.setInterval(10);
  QtTimer timer(&widget);
  int ticks = 0;
  timer.SetOnTimer([&] {
    ++ticks;
    // Stopping inside the handler makes the count reach exactly 1. WaitUntil gives up after 5000.
    timer.Stop();
  });
  timer.Start();
  ASSERT_TRUE(test::WaitUntil([&] { return ticks == 1; }, 5000));
  EXPECT_FALSE(timer.Running());
}

TEST_F(QtControlsTest, TypingLimitStopsTheUserButNotTheProgram) {
  QLineEdit widget;
  // The limit of 5 is attached to the widget before the adapter wraps it.
  TypingLimit::Attach(&widget, 5);
  QtEdit edit(&widget);
  QTest::keyClicks(&widget, "abcdefg");
  EXPECT_EQ(edit.Text(), u"abcde");
  // A program text of 10 characters is not cut.
  edit.SetText(u"0123456789");
  EXPECT_EQ(edit.Text(), u"0123456789");
  widget.end(false);
  // The user may delete from a text over the limit. Typing is still blocked while the text is
  // longer than 5.
  QTest::keyClick(&widget, Qt::Key_Backspace);
  EXPECT_EQ(edit.Text(), u"012345678") << "the user may shorten a longer text";
  QTest::keyClicks(&widget, "x");
  EXPECT_EQ(edit.Text(), u"012345678");
}

TEST_F(QtControlsTest, EnabledStateIsTheControlsOwn) {
  QWidget parent;
  auto* label = new QLabel("Id:", &parent);
  QtLabel control(label);
  control.SetEnabled(false);
  EXPECT_FALSE(control.Enabled());
  control.SetEnabled(true);
  // Disabling the parent does not change what Enabled reports; the control reports its own flag.
  parent.setEnabled(false);
  EXPECT_TRUE(control.Enabled());
}

}  // namespace
}  // namespace glossix::client::qt
