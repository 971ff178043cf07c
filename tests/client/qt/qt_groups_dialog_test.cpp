// The Qt Groups dialog over an in-memory service: its layout (caption,
// columns, captions, tab order, a size that shows every control), the list
// view adapter's selection rules, the keyboard (Enter adds or renames, or
// presses the focused button; Escape closes), the name field's limit, and the
// window's message boxes for its messages.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>

#include "client/qt/GroupsDialog.h"
#include "client/qt/QtDialogs.h"
#include "client/text/ExpressionText.h"
#include "tests/client/qt/qt_test_support.h"
#include "tests/client/window/window_fakes.h"

namespace glossix::client::qt {
namespace {

using test::DialogAnswerer;
using test::FakeDialogs;
using test::FakeService;
using test::TestApp;
using test::TypeText;
using test::WaitUntil;

class QtGroupsDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    service_.groups = {{3, u"Food"}, {1, u"Animals"}, {2, ExpressionTextToWire(u"Gyümölcs")}};
  }
  // Shows the dialog (not modal) and waits for its list.
  void Show(GroupsDialog& dialog) {
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return Tree(dialog)->topLevelItemCount() == 3; }));
    service_.calls.clear();
  }
  static QTreeWidget* Tree(GroupsDialog& d) { return d.findChild<QTreeWidget*>("lvGroups"); }
  static QLineEdit* Name(GroupsDialog& d) { return d.findChild<QLineEdit*>("edtName"); }
  static QPushButton* Button(GroupsDialog& d, const char* name) { return d.findChild<QPushButton*>(name); }

  FakeService service_;
  FakeDialogs dialogs_;
};

TEST_F(QtGroupsDialogTest, HasItsCaptionControlsTabOrderAndASizeThatShowsThemAll) {
  QMainWindow owner;
  QFont font("Sans Serif", 8);
  owner.setFont(font);
  GroupsDialog dialog(service_, dialogs_, &owner);
  Show(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Groups");
  EXPECT_EQ(dialog.font().pointSize(), 8);
  QTreeWidget* tree = Tree(dialog);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->headerItem()->text(0), "id");
  EXPECT_EQ(tree->headerItem()->text(1), "name");
  EXPECT_EQ(tree->topLevelItem(2)->text(0), "2");
  EXPECT_EQ(tree->topLevelItem(2)->text(1), QString::fromUtf8("Gyümölcs"));
  EXPECT_EQ(dialog.findChild<QLabel*>("lblName")->text(), "Name:");
  EXPECT_EQ(Button(dialog, "btnAdd")->text(), "Add");
  EXPECT_EQ(Button(dialog, "btnRename")->text(), "Rename");
  EXPECT_EQ(Button(dialog, "btnClose")->text(), "Close");
  EXPECT_FALSE(Button(dialog, "btnRename")->isEnabled());

  QStringList order;
  QWidget* widget = tree;
  for (int steps = 0; order.size() < 5 && steps < 50; ++steps) {
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty()) order << widget->objectName();
    widget = widget->nextInFocusChain();
  }
  EXPECT_EQ(order, (QStringList{"lvGroups", "edtName", "btnAdd", "btnRename", "btnClose"}));

  // Every control lies inside the dialog, at least at its smallest useful size,
  // and the dialog is no bigger than its layout asks for.
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(child->objectName().toStdString());
    EXPECT_TRUE(dialog.rect().contains(child->geometry()));
    EXPECT_GE(child->width(), child->minimumSizeHint().width());
    EXPECT_GE(child->height(), child->minimumSizeHint().height());
  }
  EXPECT_EQ(dialog.size(), dialog.sizeHint());
  EXPECT_GE(tree->viewport()->height(), 10 * tree->visualItemRect(tree->topLevelItem(0)).height())
      << "ten rows show at once";
  EXPECT_GE(Button(dialog, "btnAdd")->width(), 75);
}

TEST_F(QtGroupsDialogTest, ListReportsOnlyTheUsersSelection) {
  QTreeWidget tree;
  tree.setColumnCount(2);
  QtListView list(&tree);
  int reports = 0;
  list.SetOnChange([&] { ++reports; });
  list.AddRow({u"1", u"Állatok"});
  list.AddRow({u"2"});
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItemIndex(1);
  EXPECT_EQ(list.ItemIndex(), 1);
  list.SetItemIndex(5);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.Cell(0, 1), u"Állatok");
  EXPECT_EQ(list.Cell(1, 1), u"");
  EXPECT_EQ(list.Cell(2, 0), u"");
  EXPECT_EQ(list.Cell(0, 2), u"");
  EXPECT_EQ(reports, 0);
  tree.show();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(tree.topLevelItem(0)).center());
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(reports, 1);
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(reports, 2);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    tree.visualItemRect(tree.topLevelItem(1)).center());
  EXPECT_EQ(list.ItemIndex(), -1) << "Ctrl+click clears the selection";
  EXPECT_EQ(reports, 3);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(reports, 3);
}

TEST_F(QtGroupsDialogTest, EnterAddsWithoutASelectionAndRenamesWithOne) {
  GroupsDialog dialog(service_, dialogs_);
  Show(dialog);
  QLineEdit* name = Name(dialog);
  name->setFocus();
  TypeText(name, QString::fromUtf8("Időjárás 2"));
  EXPECT_TRUE(Button(dialog, "btnAdd")->isDefault());
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_EQ(service_.calls.size(), 2u);
  EXPECT_EQ(service_.calls[0], "addGroup(" + WideToUtf8(ExpressionTextToWire(u"Időjárás 2")) + ")");
  QTreeWidget* tree = Tree(dialog);
  EXPECT_EQ(tree->topLevelItemCount(), 4);
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(1), QString::fromUtf8("Időjárás 2"));
  EXPECT_TRUE(Button(dialog, "btnRename")->isDefault()) << "Enter now renames";

  // The user picks "Animals" with the keyboard and renames it with Enter.
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Home);
  QTest::keyClick(tree, Qt::Key_Down);
  EXPECT_EQ(name->text(), "Animals");
  name->setFocus();
  name->end(false);
  TypeText(name, " 2");
  QTest::keyClick(name, Qt::Key_Enter);  // the keypad's Enter
  EXPECT_EQ(service_.calls[2], "modifyGroup(1,Animals 2)");
  EXPECT_EQ(tree->topLevelItem(1)->text(1), "Animals 2");
  EXPECT_TRUE(dialog.Form().Changed());
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(QtGroupsDialogTest, EnterOnAFocusedButtonPressesItAndEscapeCloses) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Enter on Close");
    GroupsDialog dialog(service_, dialogs_);
    Show(dialog);
    if (escape) {
      Name(dialog)->setFocus();
      QTest::keyClick(Name(dialog), Qt::Key_Escape);
    } else {
      Button(dialog, "btnClose")->setFocus();
      QTest::keyClick(Button(dialog, "btnClose"), Qt::Key_Return);
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(service_.calls.empty());
  }
}

TEST_F(QtGroupsDialogTest, NameFieldTakesAsManyCharactersAsTheColumnHolds) {
  GroupsDialog dialog(service_, dialogs_);
  Show(dialog);
  QLineEdit* name = Name(dialog);
  const QString longName = QString::fromUtf8("ő").repeated(150);
  name->insert(longName);  // pasted
  EXPECT_EQ(name->text(), longName.left(TfrmGroups::kNameMaxChars));
  QTest::keyClicks(name, "x");
  EXPECT_EQ(name->text().size(), 100);
}

TEST_F(QtGroupsDialogTest, MessagesAndErrorsUseTheWindowsMessageBoxes) {
  DialogAnswerer answerer;
  QtDialogs boxes("glossixclient");
  GroupsDialog dialog(service_, boxes);
  Show(dialog);
  QLineEdit* name = Name(dialog);
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Return);  // empty name
  service_.groupSaveAnswersNothing = true;
  TypeText(name, "Sport");
  QTest::mouseClick(Button(dialog, "btnAdd"), Qt::LeftButton);
  service_.failing["addGroup"] = "Couldn't connect to server";
  QTest::mouseClick(Button(dialog, "btnAdd"), Qt::LeftButton);
  ASSERT_EQ(answerer.seen.size(), 3u) << answerer.Texts().join("\n").toStdString();
  EXPECT_EQ(answerer.Texts(), (QStringList{"Enter a group name.", "Group not saved!", "Couldn't connect to server."}));
  for (const auto& box : answerer.seen) EXPECT_EQ(box.caption, "glossixclient");
  EXPECT_EQ(answerer.seen[1].icon, QMessageBox::NoIcon);
  EXPECT_EQ(answerer.seen[2].icon, QMessageBox::Critical);
  EXPECT_EQ(Tree(dialog)->topLevelItemCount(), 3);
}

}  // namespace
}  // namespace glossix::client::qt
