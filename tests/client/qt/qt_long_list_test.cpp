// The real window (offscreen) over an in-memory dictionary of 100,000
// expressions: the grid shows every record, the first and the last row as
// their records say, with the first row selected; the user scrolls to the
// last row and opens it, deletes it, and the reloaded list selects the row
// that is last now.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "client/qt/ExpressionsWindow.h"
#include "client/text/ExpressionText.h"
#include "client/window/FieldText.h"
#include "tests/client/qt/qt_test_support.h"
#include "tests/client/window/window_fakes.h"

namespace glossix::client::qt {
namespace {

constexpr int kRows = 100000;

// Row i: the Hungarian and English rows of expression i / 2 + 1, in four groups.
std::u16string DisplayText(int i) {
  const std::u16string number = IntToFieldText(i / 2 + 1);
  return i % 2 ? u"őszi szél fúj, " + number + u". kifejezés" : u"autumn wind, expression " + number;
}

class QtLongListTest : public testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    service_->groups = {{1, u"Állatok"}, {2, u"Étel"}, {3, u"Időjárás"}, {4, u"Köszönések"}};
    service_->rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
      service_->rows.push_back(
          {i / 2 + 1, i / 2 % 4 + 1, i % 2 ? "HU" : "EN", ExpressionTextToWire(DisplayText(i))});
    window_ = std::make_unique<ExpressionsWindow>([this] { return service_; }, &dialogs_);
    grid_ = window_->findChild<QTableView*>("sgExpressions");
  }

  // Data row `row` as "id|gid|lang|expression".
  QString Row(int row) const {
    QStringList cells{grid_->model()->headerData(row, Qt::Vertical).toString()};
    for (int c = 0; c < 3; ++c) cells << grid_->model()->index(row, c).data().toString();
    return cells.join('|');
  }
  QString Expected(int i) const {
    return QString("%1|%2|%3|").arg(i / 2 + 1).arg(i / 2 % 4 + 1).arg(i % 2 ? "HU" : "EN") +
           QString::fromStdU16String(DisplayText(i));
  }
  // Only data row `row` is selected, and it is the current one.
  void ExpectSelectedRow(int row) const {
    EXPECT_EQ(grid_->currentIndex().row(), row);
    QModelIndexList selected = grid_->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), row);
    EXPECT_EQ(grid_->selectionModel()->selectedIndexes().size(), 3) << "the whole row";
  }

  std::shared_ptr<test::FakeService> service_ = std::make_shared<test::FakeService>();
  test::FakeDialogs dialogs_;
  std::unique_ptr<ExpressionsWindow> window_;
  QTableView* grid_ = nullptr;
};

TEST_F(QtLongListTest, GridShowsEveryRecordWithTheFirstRowSelected) {
  window_->show();
  ASSERT_TRUE(test::WaitUntil([&] { return grid_->model()->rowCount() == kRows; }, 60000));
  EXPECT_TRUE(dialogs_.shown.empty());
  ASSERT_EQ(window_->Form().Expressions().size(), size_t{kRows});
  EXPECT_EQ(grid_->model()->headerData(2, Qt::Horizontal).toString(), "expression");
  EXPECT_EQ(Row(0), Expected(0));
  EXPECT_EQ(Row(1), Expected(1));
  EXPECT_EQ(Row(kRows - 1), Expected(kRows - 1));
  ExpectSelectedRow(0);
  EXPECT_FALSE(window_->grab().isNull());

  // The user scrolls to the end, picks the last row and opens it.
  grid_->scrollToBottom();
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                    grid_->visualRect(grid_->model()->index(kRows - 1, 1)).center());
  ExpectSelectedRow(kRows - 1);
  window_->findChild<QPushButton*>("btnModify")->click();
  EXPECT_EQ(window_->findChild<QLineEdit*>("edtId")->text(), QString::number(kRows / 2));
  EXPECT_EQ(window_->findChild<QLineEdit*>("edtExpression")->text(), QString::fromStdU16String(DisplayText(kRows - 1)));
  window_->findChild<QPushButton*>("btnCancel")->click();

  // Deleting it reloads the list: one row fewer, the new last one selected.
  QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                    grid_->visualRect(grid_->model()->index(kRows - 1, 1)).center());
  window_->findChild<QPushButton*>("btnDelete")->click();
  ASSERT_EQ(grid_->model()->rowCount(), kRows - 1);
  EXPECT_EQ(Row(kRows - 2), Expected(kRows - 2));
  ExpectSelectedRow(kRows - 2);
  EXPECT_EQ(service_->calls.back(), "getWordsByGroupId(-1,)");
}

}  // namespace
}  // namespace glossix::client::qt
