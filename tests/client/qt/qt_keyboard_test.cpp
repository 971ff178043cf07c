// The Expressions window from the keyboard, on the offscreen platform over an
// in-memory dictionary: the buttons' shortcuts, Enter and Escape while
// editing, Ctrl+F and Escape in the search field, Tab out of the grid, the
// menus' mnemonics, the place kept after a save and a delete, the growing
// expression column, the minimum size, the status bar and the pair view.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QTableView>
#include <memory>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ExpressionsWindow.h"
#include "tests/client/qt/qt_test_support.h"
#include "tests/client/window/window_fakes.h"

namespace glossix::client::qt {
namespace {

using test::FakeDialogs;
using test::FakeService;
using test::TestApp;
using test::TypeText;
using test::WaitUntil;

constexpr int kRows = 200;

class QtKeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    service->groups = {{1, u"Animals"}, {2, u"Food"}};
    for (int id = 1; id <= kRows; ++id)
      service->rows.push_back({id, 1 + id % 2, "HU", u"szo " + QString::number(id).toStdU16String()});
  }

  void Open() {
    window = std::make_unique<ExpressionsWindow>([this] { return service; }, &dialogs);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(WaitUntil([&] { return Grid()->model()->rowCount() == kRows; }));
    service->calls.clear();
  }

  QTableView* Grid() { return window->findChild<QTableView*>("sgExpressions"); }
  QLineEdit* Edit(const char* name) { return window->findChild<QLineEdit*>(name); }
  QComboBox* Combo(const char* name) { return window->findChild<QComboBox*>(name); }
  TfrmExp& Form() { return window->Form(); }
  // A key pressed where the focus is, as the user presses it.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
  }
  // A button's shortcut clicks it after a short animation.
  bool WaitForMode(TEditMode mode) { return WaitUntil([&] { return Form().Mode() == mode; }, 2000); }

  std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
  FakeDialogs dialogs;
  std::unique_ptr<ExpressionsWindow> window;
};

TEST_F(QtKeyboardTest, ShortcutsEnterAndEscapeDriveTheWindow) {
  Open();
  Grid()->setFocus();
  Key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(WaitForMode(emAdd));
  EXPECT_EQ(QApplication::focusWidget(), Edit("edtExpression")) << "Add puts the cursor into the expression";
  TypeText(QApplication::focusWidget(), "alma");
  Combo("cbxGroup")->setCurrentIndex(2);
  Combo("cbxLanguage")->setCurrentIndex(1);
  Key(Qt::Key_Return);
  EXPECT_EQ(Form().Mode(), emBrowse);
  EXPECT_EQ(service->calls.front(), "addExpression(-1,HU,2,alma)");

  Grid()->setFocus();
  Key(Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(WaitForMode(emModify));
  EXPECT_EQ(QApplication::focusWidget(), Edit("edtExpression"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(Form().Mode(), emBrowse);

  Key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(WaitForMode(emAdd));
  TypeText(QApplication::focusWidget(), "korte");
  Combo("cbxGroup")->setCurrentIndex(1);
  Combo("cbxLanguage")->setCurrentIndex(2);
  service->calls.clear();
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(WaitForMode(emBrowse));
  EXPECT_EQ(service->calls.front(), "addExpression(-1,EN,1,korte)");

  Grid()->setFocus();
  Key(Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return Form().Filtering(); }, 2000));
  Key(Qt::Key_Escape);
  EXPECT_TRUE(Form().Filtering()) << "Escape cancels an edit, not the filter";
  window->findChild<QPushButton*>("btnClearFilter")->click();

  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), Edit("edtSearch"));
  TypeText(Edit("edtSearch"), "SZO 17");
  EXPECT_EQ(Grid()->model()->rowCount(), 11) << "17 and 170 to 179";
  Key(Qt::Key_Escape);
  EXPECT_EQ(Edit("edtSearch")->text(), "");
  EXPECT_EQ(Grid()->model()->rowCount(), kRows + 2);

  Grid()->setFocus();
  Grid()->selectRow(4);
  service->calls.clear();
  Key(Qt::Key_Delete);
  ASSERT_TRUE(WaitUntil([&] { return !service->calls.empty(); }, 2000));
  EXPECT_EQ(service->calls.front(), "deleteWord(5,HU)");
}

TEST_F(QtKeyboardTest, TabLeavesTheGridAndTheMenusHaveMnemonics) {
  Open();
  Grid()->setFocus();
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Edit("edtSearch"));
  QList<QAction*> menus = window->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[2]->text(), "&View");
  EXPECT_EQ(menus[2]->menu()->actions()[0]->text(), "&Pairs");
  EXPECT_EQ(menus[0]->text(), "&File");
  EXPECT_EQ(menus[0]->menu()->actions()[0]->text(), "&Connection...");
  EXPECT_EQ(menus[0]->menu()->actions()[2]->text(), "E&xit");
  EXPECT_EQ(menus[1]->text(), "&Edit");
  EXPECT_EQ(menus[1]->menu()->actions()[0]->text(), "Edit &Groups");
}

TEST_F(QtKeyboardTest, ASaveOrADeleteKeepsTheSelectedRowAndTheScrollPosition) {
  Open();
  Grid()->setFocus();
  Grid()->selectRow(149);
  Grid()->scrollTo(Grid()->model()->index(149, 0), QAbstractItemView::PositionAtCenter);
  const int top = Grid()->verticalScrollBar()->value();
  ASSERT_GT(top, 0);
  Key(Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(WaitForMode(emModify));
  TypeText(QApplication::focusWidget(), " x");
  Key(Qt::Key_Return);
  ASSERT_EQ(Form().Mode(), emBrowse);
  EXPECT_EQ(Grid()->currentIndex().row(), 149);
  EXPECT_EQ(Grid()->model()->index(149, 2).data().toString(), "szo 150 x");
  EXPECT_EQ(Grid()->verticalScrollBar()->value(), top);

  Grid()->setFocus();
  Key(Qt::Key_Delete);
  ASSERT_TRUE(WaitUntil([&] { return Grid()->model()->rowCount() == kRows - 1; }, 2000));
  EXPECT_EQ(Grid()->currentIndex().row(), 149);
  EXPECT_EQ(Grid()->model()->index(149, 2).data().toString(), "szo 151") << "the row after the deleted one";
  EXPECT_EQ(Grid()->verticalScrollBar()->value(), top);
}

TEST_F(QtKeyboardTest, TheExpressionColumnGrowsTheWindowHasAMinimumAndTheStatusBarCounts) {
  Open();
  EXPECT_EQ(Grid()->columnWidth(2), 422);
  window->resize(1270, 600);
  EXPECT_EQ(Grid()->columnWidth(2), 822);
  window->resize(400, 200);
  EXPECT_EQ(window->size(), QSize(870, 320));
  EXPECT_EQ(window->findChild<QLabel*>("stRows")->text(), "200 rows");
  TypeText(Edit("edtSearch"), "szo 19");
  EXPECT_EQ(window->findChild<QLabel*>("stRows")->text(), "11 of 200 rows");
}

TEST_F(QtKeyboardTest, ThePairViewSortsOnAHeadingClickAndIsRemembered) {
  Open();
  auto* pairs = window->findChild<QAction*>("ViewPairs1");
  pairs->trigger();
  EXPECT_TRUE(Form().PairView());
  EXPECT_EQ(Grid()->model()->headerData(1, Qt::Horizontal).toString(), "Hungarian");
  EXPECT_EQ(Grid()->model()->index(0, 1).data().toString(), "szo 1");
  EXPECT_EQ(Grid()->model()->index(1, 1).data().toString(), "szo 10") << "by Hungarian text";
  QHeaderView* headings = Grid()->horizontalHeader();
  QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                    QPoint(headings->sectionViewportPosition(1) + 5, headings->height() / 2));
  EXPECT_EQ(Grid()->model()->index(0, 1).data().toString(), "szo 99") << "the second click on Hungarian";

  // A pair in one form: Hungarian, Tab, English, the group, Enter.
  Grid()->setFocus();
  Key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(WaitForMode(emAdd));
  EXPECT_FALSE(Edit("edtId")->isVisible());
  TypeText(QApplication::focusWidget(), "alma");
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Edit("edtEnglish"));
  TypeText(QApplication::focusWidget(), "apple");
  Combo("cbxGroup")->setCurrentIndex(1);
  service->calls.clear();
  Key(Qt::Key_Return);
  EXPECT_EQ(service->calls, (std::vector<std::string>{"addExpression(-1,HU,1,alma)", "addExpression(100,EN,1,apple)",
                                                       "getWordsByGroupId(-1,)"}));
  EXPECT_EQ(Grid()->model()->index(Grid()->currentIndex().row(), 2).data().toString(), "apple");
  window.reset();

  Open();
  EXPECT_TRUE(window->findChild<QAction*>("ViewPairs1")->isChecked()) << "remembered";
  EXPECT_TRUE(Form().PairView());
  EXPECT_EQ(window->findChild<QLabel*>("stRows")->text(), "200 pairs");
  window->findChild<QAction*>("ViewPairs1")->trigger();
  EXPECT_FALSE(Form().PairView());
  EXPECT_EQ(Grid()->model()->headerData(2, Qt::Horizontal).toString(), "expression");
}

TEST_F(QtKeyboardTest, TheStatusBarShowsTheServicesAddressWithoutUserInformation) {
  ExpressionsWindow w([] { return GetIGlossixService(false, "http://ann:secret@127.0.0.1:1/cgi-bin/g.cgi/soap"); },
                      &dialogs);
  EXPECT_EQ(w.findChild<QLabel*>("stAddress")->text(), "http://127.0.0.1:1/cgi-bin/g.cgi/soap");
}

}  // namespace
}  // namespace glossix::client::qt
