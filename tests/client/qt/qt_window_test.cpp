// The Qt Expressions window as built: caption, size, font, the edit area, the
// button bar, the grid, menu, status bar, timer and tab order; the message
// boxes' captions, icons and buttons; and a start against a refused port,
// which shows the transport's error and leaves the window in its layout state.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ExpressionsWindow.h"
#include "tests/client/qt/qt_test_support.h"

namespace glossix::client::qt {
namespace {

using test::DialogAnswerer;
using test::TestApp;

// Port 1 on the loopback refuses at once: a service that is down.
constexpr const char* kRefusedEndpoint = "http://127.0.0.1:1/cgi-bin/glossixServer.cgi/soap/IGlossixService";

// Builds the service proxy with no URL of its own; the start test finds the endpoint set in SetUp
// in the error text.
std::shared_ptr<IGlossixService> DefaultProxy() { return GetIGlossixService(false, ""); }

class QtWindowTest : public testing::Test {
 protected:
  // Runs before each test, so the application exists and the endpoint is set before any window is
  // built.
  void SetUp() override {
    TestApp();
    qputenv("GLOSSIX_ENDPOINT", kRefusedEndpoint);
  }
  // Reports a missing child as a failure and returns null, because ASSERT cannot be used in a
  // function that returns a value.
  template <typename T>
  T* Child(ExpressionsWindow& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};

TEST_F(QtWindowTest, WindowHasTheDesignedLayout) {
  ExpressionsWindow w(DefaultProxy);
  EXPECT_EQ(w.windowTitle(), "Expressions");
  EXPECT_EQ(w.size(), QSize(870, 500));
  EXPECT_EQ(w.font().pointSize(), 8);
  EXPECT_EQ(w.font().styleHint(), QFont::SansSerif);

  auto* box = Child<QGroupBox>(w, "gbExpEdit");
  EXPECT_EQ(box->title(), "Expression");
  EXPECT_EQ(box->height(), 61);
  EXPECT_EQ(Child<QFrame>(w, "Panel1")->height(), 41);

  // Geometries are relative to the group box, which each input must have as its parent.
  struct Input {
    const char* name;
    QRect geometry;
  } inputs[] = {{"edtId", {36, 24, 45, 21}},
                {"edtExpression", {156, 24, 317, 21}},
                {"cbxGroup", {520, 24, 125, 21}},
                {"cbxLanguage", {724, 24, 125, 21}}};
  for (const Input& in : inputs) {
    QWidget* widget = Child<QWidget>(w, in.name);
    EXPECT_EQ(widget->geometry(), in.geometry) << in.name;
    EXPECT_EQ(widget->parentWidget(), box) << in.name;
  }
  struct Label {
    const char* name;
    int left;
    const char* caption;
  } labels[] = {{"Label4", 12, "Id:"}, {"Label2", 92, "Expression:"}, {"Label1", 480, "Group:"},
                {"Label3", 664, "Language:"}};
  for (const Label& l : labels) {
    auto* label = Child<QLabel>(w, l.name);
    EXPECT_EQ(label->text(), l.caption);
    EXPECT_EQ(label->x(), l.left) << l.name;
    EXPECT_EQ(label->parentWidget(), box);
  }
  auto* language = Child<QComboBox>(w, "cbxLanguage");
  ASSERT_EQ(language->count(), 3);
  // The first language entry is empty, so no language is chosen at the start.
  EXPECT_EQ(language->itemText(0), "");
  EXPECT_EQ(language->itemText(1), "HU");
  EXPECT_EQ(language->itemText(2), "EN");
  EXPECT_FALSE(language->isEditable());
  EXPECT_FALSE(Child<QComboBox>(w, "cbxGroup")->isEditable());

  struct Button {
    const char* name;
    int left;
    const char* caption;
    bool enabled;
  } buttons[] = {{"btnAdd", 16, "Add", true},        {"btnModify", 100, "Modify", true},
                 {"btnSave", 184, "Save", true},     {"btnCancel", 268, "Cancel", true},
                 {"btnDelete", 352, "Delete", true}, {"btnFilter", 684, "Filter", true},
                 {"btnClearFilter", 776, "Clear filter", false}};
  for (const Button& b : buttons) {
    auto* button = Child<QPushButton>(w, b.name);
    EXPECT_EQ(button->text(), b.caption);
    EXPECT_EQ(button->geometry(), QRect(b.left, 8, 75, 25)) << b.name;
    EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
  }

  auto* grid = Child<QTableView>(w, "sgExpressions");
  // The row header's width of 64 is what stands in for the fixed first column.
  EXPECT_EQ(grid->verticalHeader()->width(), 64) << "the fixed first column";
  EXPECT_EQ(grid->model()->columnCount(), 3);
  EXPECT_EQ(grid->columnWidth(0), 128);
  EXPECT_EQ(grid->columnWidth(1), 144);
  EXPECT_EQ(grid->columnWidth(2), 422);
  EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 24);
  EXPECT_EQ(grid->horizontalHeader()->height(), 24);
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(grid->showGrid());

  // Captions as shown; the mnemonic marks ("&File") are checked with the keyboard.
  auto caption = [](QAction* action) { return QString(action->text()).remove('&'); };
  QList<QAction*> menus = w.menuBar()->actions();
  ASSERT_EQ(menus.size(), 3) << "File, Edit and View";
  EXPECT_EQ(caption(menus[0]), "File");
  // "Connection..." (the service to use), a separator, "Exit".
  ASSERT_EQ(menus[0]->menu()->actions().size(), 3);
  EXPECT_EQ(caption(menus[0]->menu()->actions()[0]), "Connection...");
  EXPECT_TRUE(menus[0]->menu()->actions()[1]->isSeparator());
  EXPECT_EQ(caption(menus[0]->menu()->actions()[2]), "Exit");
  EXPECT_EQ(caption(menus[1]), "Edit");
  ASSERT_EQ(menus[1]->menu()->actions().size(), 1);
  EXPECT_EQ(caption(menus[1]->menu()->actions()[0]), "Edit Groups");
  EXPECT_EQ(caption(menus[2]), "View");
  ASSERT_EQ(menus[2]->menu()->actions().size(), 1);
  EXPECT_EQ(caption(menus[2]->menu()->actions()[0]), "Pairs");
  EXPECT_FALSE(menus[2]->menu()->actions()[0]->isChecked()) << "the rows view first";
  EXPECT_EQ(w.statusBar()->height(), 19);
  EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty());

  auto* timer = w.findChild<QTimer*>("chgTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 800);
  // The change timer exists with its 800 ms interval but is not running when the window is built.
  EXPECT_FALSE(timer->isActive());
}

TEST_F(QtWindowTest, TabOrderFollowsTheDesign) {
  ExpressionsWindow w(DefaultProxy);
  const QStringList expected = {"cbxGroup",  "edtExpression",  "cbxLanguage", "edtId",   "btnAdd",    "btnDelete",
                                "btnFilter", "btnClearFilter", "btnModify",   "btnSave", "btnCancel", "sgExpressions"};
  QStringList order;
  QWidget* widget = Child<QWidget>(w, "cbxGroup");
  // Follows the focus chain from cbxGroup, collecting named widgets that take Tab focus. It stops
  // once as many names as expected are collected, or after 200 steps, so a chain that never yields
  // them all still ends.
  for (int steps = 0; order.size() < expected.size() && steps < 200; ++steps) {
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty()) order << widget->objectName();
    widget = widget->nextInFocusChain();
  }
  EXPECT_EQ(order, expected);
}

TEST_F(QtWindowTest, ServiceDownAtStartShowsTheTransportErrorAndOpensInTheLayoutState) {
  DialogAnswerer answerer;
  ExpressionsWindow w(DefaultProxy);
  w.show();
  ASSERT_TRUE(test::WaitUntil([&] { return !answerer.seen.empty(); }));
  const DialogAnswerer::Seen& box = answerer.seen[0];
  // The caption is the title made from the running test binary's own path.
  EXPECT_EQ(box.caption, ApplicationTitle(QCoreApplication::applicationFilePath()));
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_TRUE(box.text.contains(QString(" - URL:") + kRefusedEndpoint + " - SOAPAction:")) << box.text.toStdString();
  EXPECT_TRUE(box.text.endsWith("#getGroups.")) << box.text.toStdString();

  // A pause of 50 ms gives a second box time to appear; exactly one must have been seen.
  QTest::qWait(50);
  EXPECT_EQ(answerer.seen.size(), 1u);
  EXPECT_EQ(Child<QComboBox>(w, "cbxGroup")->count(), 0);
  auto* grid = Child<QTableView>(w, "sgExpressions");
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "") << "no headings";
  for (const char* name : {"btnAdd", "btnModify", "btnSave", "btnCancel", "btnDelete", "btnFilter"})
    EXPECT_TRUE(Child<QPushButton>(w, name)->isEnabled()) << name;
  EXPECT_FALSE(Child<QPushButton>(w, "btnClearFilter")->isEnabled());
}

TEST_F(QtWindowTest, ExitMenuItemClosesTheWindow) {
  DialogAnswerer answerer;
  ExpressionsWindow w(DefaultProxy);
  w.show();
  ASSERT_TRUE(test::WaitUntil([&] { return !answerer.seen.empty(); }));
  // Triggered only after the start's error box was answered, so no modal box remains open when the
  // window closes.
  w.findChild<QAction*>("Exit1")->trigger();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(QtWindowTest, MessageBoxesHaveTheirCaptionsIconsAndButtons) {
  DialogAnswerer answerer;
  // The answers, in order: OK for the message, OK then Cancel for the two confirmations (true,
  // then false), and OK for the error. The second confirmation's record is not inspected.
  answerer.answers = {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Ok};
  QtDialogs dialogs("glossixclient");
  dialogs.ShowMessage(u"Saved (id:12, lang:HU)");
  EXPECT_TRUE(dialogs.Confirm(u"Are you soure?"));
  EXPECT_FALSE(dialogs.Confirm(u"Are you soure?"));
  dialogs.ShowError(u"Hiba: ő.");
  ASSERT_EQ(answerer.seen.size(), 4u);
  const auto& info = answerer.seen[0];
  EXPECT_EQ(info.caption, "glossixclient");
  EXPECT_EQ(info.text, "Saved (id:12, lang:HU)");
  EXPECT_EQ(info.icon, QMessageBox::NoIcon);
  EXPECT_EQ(info.buttons, QMessageBox::Ok);
  const auto& confirm = answerer.seen[1];
  EXPECT_EQ(confirm.caption, "Confirm");
  EXPECT_EQ(confirm.text, "Are you soure?");
  EXPECT_EQ(confirm.icon, QMessageBox::Question);
  EXPECT_EQ(confirm.buttons, QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(confirm.defaultButton, QMessageBox::Ok);
  EXPECT_EQ(confirm.escapeButton, QMessageBox::Cancel);
  const auto& error = answerer.seen[3];
  EXPECT_EQ(error.caption, "glossixclient");
  EXPECT_EQ(error.text, QString::fromUtf8("Hiba: ő."));
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.buttons, QMessageBox::Ok);
}

TEST(ApplicationTitleTest, IsTheFileNameUpToItsFirstPointWithTheRestInLowerCase) {
  // The first letter keeps its case and the rest of the name up to the first point is lowered:
  // "glossixClient" becomes "glossixclient", "GlossixClient.exe" becomes "Glossixclient",
  // "my.client.bin" becomes "my", and "XYZ" becomes "Xyz".
  EXPECT_EQ(ApplicationTitle("/usr/local/bin/glossixClient"), "glossixclient");
  EXPECT_EQ(ApplicationTitle("C:/Apps/GlossixClient.exe"), "Glossixclient");
  EXPECT_EQ(ApplicationTitle("/opt/my.client.bin"), "my");
  EXPECT_EQ(ApplicationTitle("XYZ"), "Xyz");
}

}  // namespace
}  // namespace glossix::client::qt
