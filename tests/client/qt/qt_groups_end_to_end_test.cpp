// The real Groups dialog, opened from the real Expressions window's menu,
// against the real service: lighttpd on 127.0.0.1, the CGI program and the
// test database. The user adds "Időjárás 2", renames it, closes the dialog;
// the window lists the new name and keeps its mode and fields, and the
// database row holds the name's UTF-8 text. Set GLOSSIX_GROUPS_SCREENSHOT to
// a PNG path to keep a picture of the dialog over the window.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ExpressionsWindow.h"
#include "tests/client/qt/qt_test_support.h"
#include "tests/support/TestEnv.h"

namespace glossix::client::qt {
namespace {

using test::DialogAnswerer;
using test::PickWithKeys;
using test::TypeText;
using test::WaitUntil;

// The row of group `id` as isql-fb shows it, read through the test
// environment's embedded engine (a connection of another process).
QString GroupRowInDatabase(int id) {
  QProcess isql;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FIREBIRD", QString::fromStdString(glossix::test::EnvValue("GLOSSIX_TEST_FIREBIRD_ROOT")));
  env.insert("FIREBIRD_LOCK", QString::fromStdString(glossix::test::EnvValue("GLOSSIX_TEST_FIREBIRD_LOCK")));
  isql.setProcessEnvironment(env);
  isql.start("isql-fb", {"-q", "-ch", "UTF8", "-bail"});
  const std::string script = "connect '" + glossix::test::EnvValue("GLOSSIX_TEST_DATABASE") +
                             "' user 'SYSDBA';\nset list on;\n"
                             "select char_length(groupname) as chars, octet_length(groupname) as bytes,"
                             " groupname from groups where id = " + std::to_string(id) + ";\n";
  isql.write(script.c_str());
  isql.closeWriteChannel();
  if (!isql.waitForFinished(30000)) {
    isql.kill();
    ADD_FAILURE() << "isql-fb did not finish";
  }
  return QString::fromUtf8(isql.readAllStandardOutput() + isql.readAllStandardError());
}

// The window with the dialog drawn where it stands over it.
QPixmap DialogOverWindow(QWidget* window, QWidget* dialog) {
  QPixmap shot = window->grab();
  QPainter painter(&shot);
  painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), dialog->grab());
  return shot;
}

class QtGroupsEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    const std::string endpoint = glossix::test::ServerUrl() + "/soap/IGlossixService";
    qputenv("GLOSSIX_ENDPOINT", QByteArray::fromStdString(endpoint));
    window_ = std::make_unique<ExpressionsWindow>([] { return GetIGlossixService(false, ""); });
  }

  template <typename T>
  T* Child(QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(name);
    if (!child) ADD_FAILURE() << "no " << name;
    return child;
  }

  // What the user does in the open dialog; on return the dialog is closed.
  void AddAndRename(const QString& added, const QString& renamed) {
    auto* dialog = Child<QDialog>(window_.get(), "frmGroups");
    ASSERT_NE(dialog, nullptr);
    auto closeAnyway = qScopeGuard([dialog] { dialog->reject(); });
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(dialog->windowTitle(), "Groups");
    auto* tree = Child<QTreeWidget>(dialog, "lvGroups");
    auto* name = Child<QLineEdit>(dialog, "edtName");
    ASSERT_TRUE(WaitUntil([&] { return tree->topLevelItemCount() == groupsBefore_; }));
    EXPECT_EQ(tree->topLevelItem(0)->text(1), QString::fromUtf8("Állatok"));

    name->setFocus();
    TypeText(name, added);
    QTest::mouseClick(Child<QPushButton>(dialog, "btnAdd"), Qt::LeftButton);
    ASSERT_TRUE(answerer_.seen.empty()) << answerer_.Texts().join("\n").toStdString();
    ASSERT_EQ(tree->topLevelItemCount(), groupsBefore_ + 1);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(1), added);
    EXPECT_EQ(name->text(), added);
    groupId_ = tree->currentItem()->text(0).toInt();
    ASSERT_GT(groupId_, 0);

    // Rename it by keyboard: back into the name field, a new text, then Enter.
    name->setFocus();
    name->selectAll();
    TypeText(name, renamed);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(answerer_.seen.empty()) << answerer_.Texts().join("\n").toStdString();
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QString::number(groupId_));
    EXPECT_EQ(tree->currentItem()->text(1), renamed);
    EXPECT_EQ(tree->topLevelItemCount(), groupsBefore_ + 1);
    if (const QString shot = qEnvironmentVariable("GLOSSIX_GROUPS_SCREENSHOT"); !shot.isEmpty()) {
      EXPECT_TRUE(DialogOverWindow(window_.get(), dialog).save(shot)) << shot.toStdString();
    }

    closeAnyway.dismiss();
    QTest::mouseClick(Child<QPushButton>(dialog, "btnClose"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
  }

  DialogAnswerer answerer_;
  std::unique_ptr<ExpressionsWindow> window_;
  int groupsBefore_ = 0;
  int groupId_ = -1;
};

TEST_F(QtGroupsEndToEndTest, UserAddsAndRenamesAGroupAndTheWindowListsIt) {
  window_->show();
  auto* groups = Child<QComboBox>(window_.get(), "cbxGroup");
  ASSERT_TRUE(WaitUntil([&] { return groups->count() >= 5; }));
  ASSERT_TRUE(answerer_.seen.empty()) << answerer_.Texts().join("\n").toStdString();
  groupsBefore_ = groups->count() - 1;

  // Half-way through adding an expression: mode and fields must survive.
  QTest::mouseClick(Child<QPushButton>(window_.get(), "btnAdd"), Qt::LeftButton);
  auto* expression = Child<QLineEdit>(window_.get(), "edtExpression");
  TypeText(expression, QString::fromUtf8("körte"));
  PickWithKeys(groups, 1);
  PickWithKeys(Child<QComboBox>(window_.get(), "cbxLanguage"), 1);

  const QString added = QString::fromUtf8("Időjárás 2");
  // Hungarian letters and characters beyond 8 bits (ő, →, €), unique per run.
  const QString renamed = QString::fromUtf8("Időjárás 2 → ősz € ") + QString::number(::getpid());
  bool opened = false;
  QTimer::singleShot(0, [&] {
    opened = true;
    AddAndRename(added, renamed);
  });
  Child<QAction>(window_.get(), "EditGroups1")->trigger();  // returns when the modal dialog has closed
  ASSERT_TRUE(opened);
  ASSERT_GT(groupId_, 0);
  EXPECT_TRUE(answerer_.seen.empty()) << answerer_.Texts().join("\n").toStdString();

  // The window's group list holds the new name after the others; mode and fields are kept.
  ASSERT_EQ(groups->count(), groupsBefore_ + 2);
  EXPECT_EQ(groups->findText(renamed, Qt::MatchExactly), groups->count() - 1);
  EXPECT_EQ(groups->currentIndex(), 1);
  EXPECT_EQ(expression->text(), QString::fromUtf8("körte"));
  EXPECT_TRUE(Child<QPushButton>(window_.get(), "btnSave")->isEnabled());
  EXPECT_EQ(Child<QComboBox>(window_.get(), "cbxLanguage")->currentText(), "HU");
  QTest::mouseClick(Child<QPushButton>(window_.get(), "btnCancel"), Qt::LeftButton);

  // The row holds the UTF-8 text: as many characters as typed, in their UTF-8 bytes.
  const QString row = GroupRowInDatabase(groupId_);
  const QRegularExpressionMatch chars = QRegularExpression(R"(CHARS\s+(\d+))").match(row);
  const QRegularExpressionMatch bytes = QRegularExpression(R"(BYTES\s+(\d+))").match(row);
  ASSERT_TRUE(chars.hasMatch() && bytes.hasMatch()) << row.toStdString();
  EXPECT_EQ(chars.captured(1).toInt(), renamed.size());
  EXPECT_EQ(bytes.captured(1).toInt(), renamed.toUtf8().size());
  EXPECT_TRUE(row.contains(QRegularExpression("GROUPNAME\\s+" + QRegularExpression::escape(renamed) + "\\s*$",
                                              QRegularExpression::MultilineOption)))
      << row.toStdString();
}

}  // namespace
}  // namespace glossix::client::qt
