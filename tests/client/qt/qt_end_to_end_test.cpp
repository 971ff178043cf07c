// The real Qt window (offscreen) against the real service: lighttpd on
// 127.0.0.1, the CGI program and the test database. A user's session: start,
// add an expression with Hungarian letters, see it, modify it, filter by group
// and language and by id, clear the filter, delete it. Set GLOSSIX_SCREENSHOT
// to a PNG path to keep a picture of the window with the expression open.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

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

class QtEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    const std::string endpoint = glossix::test::ServerUrl() + "/soap/IGlossixService";
    qputenv("GLOSSIX_ENDPOINT", QByteArray::fromStdString(endpoint));
    window_ = std::make_unique<ExpressionsWindow>([] { return GetIGlossixService(false, ""); });
    grid_ = window_->findChild<QTableView*>("sgExpressions");
  }

  template <typename T>
  T* Child(const char* name) {
    T* child = window_->findChild<T*>(name);
    if (!child) ADD_FAILURE() << "no " << name;
    return child;
  }
  void Click(const char* button) {
    auto* b = Child<QPushButton>(button);
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // The heading of table column `col`, the fixed column of data row `row`, a cell.
  QString Heading(int col) const { return grid_->model()->headerData(col, Qt::Horizontal).toString(); }
  QString Fixed(int row) const { return grid_->model()->headerData(row, Qt::Vertical).toString(); }
  QString Text(int row, int col) const { return grid_->model()->index(row, col).data().toString(); }
  // The grid's data rows as "id|gid|lang|expression".
  QStringList Rows() const {
    QStringList rows;
    for (int r = 0; r < grid_->model()->rowCount(); ++r) {
      QStringList cells{Fixed(r)};
      for (int c = 0; c < 3; ++c) cells << Text(r, c);
      rows << cells.join('|');
    }
    return rows;
  }
  // Index of the data row whose id is `id`, or -1.
  int RowOf(const QString& id) const {
    for (int r = 0; r < grid_->model()->rowCount(); ++r)
      if (Fixed(r) == id) return r;
    return -1;
  }
  void SelectRowOf(const QString& id) {
    const int row = RowOf(id);
    ASSERT_GE(row, 0) << id.toStdString();
    grid_->scrollTo(grid_->model()->index(row, 0));  // the user scrolls down to it
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {},
                      grid_->visualRect(grid_->model()->index(row, 1)).center());
    ASSERT_EQ(grid_->currentIndex().row(), row);
  }

  DialogAnswerer answerer_;
  std::unique_ptr<ExpressionsWindow> window_;
  QTableView* grid_ = nullptr;
};

TEST_F(QtEndToEndTest, UserAddsFindsModifiesFiltersAndDeletesAHungarianExpression) {
  window_->show();
  ASSERT_TRUE(WaitUntil([&] { return Heading(0) == "gid"; }));
  ASSERT_TRUE(answerer_.seen.empty()) << answerer_.Texts().join("\n").toStdString();

  // Start: the sample groups (decoded from UTF-8) and the whole dictionary.
  auto* groups = Child<QComboBox>("cbxGroup");
  ASSERT_GE(groups->count(), 5);
  EXPECT_EQ(groups->itemText(0), "");
  EXPECT_EQ(groups->itemText(1), QString::fromUtf8("Állatok"));
  EXPECT_EQ(groups->itemText(3), QString::fromUtf8("Időjárás"));
  EXPECT_EQ(Heading(1), "lang");
  EXPECT_EQ(Heading(2), "expression");
  EXPECT_TRUE(Rows().contains(QString::fromUtf8("8|3|HU|hűvös szél"))) << Rows().join("\n").toStdString();
  EXPECT_EQ(grid_->currentIndex().row(), 0);
  EXPECT_TRUE(Child<QPushButton>("btnModify")->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>("edtExpression")->isEnabled());

  // Add: a new id, a text with ő and ű, group "Állatok", language HU.
  const QString tag = QString::number(::getpid());
  const QString text = QString::fromUtf8("őszi tűzőgép ") + tag;
  Click("btnAdd");
  TypeText(Child<QLineEdit>("edtExpression"), text);
  PickWithKeys(groups, 1);
  PickWithKeys(Child<QComboBox>("cbxLanguage"), 1);
  Click("btnSave");
  ASSERT_EQ(answerer_.seen.size(), 1u) << answerer_.Texts().join("\n").toStdString();
  const QRegularExpressionMatch saved =
      QRegularExpression(R"(^Saved \(id:(\d+), lang:HU\)$)").match(answerer_.seen[0].text);
  ASSERT_TRUE(saved.hasMatch()) << answerer_.seen[0].text.toStdString();
  const QString id = saved.captured(1);
  EXPECT_TRUE(Rows().contains(id + "|1|HU|" + text)) << Rows().join("\n").toStdString();
  EXPECT_EQ(Child<QLineEdit>("edtExpression")->text(), "");
  EXPECT_TRUE(Child<QPushButton>("btnAdd")->isEnabled());

  // Modify: the row opens with its key locked; change text and group.
  SelectRowOf(id);
  Click("btnModify");
  auto* expression = Child<QLineEdit>("edtExpression");
  EXPECT_EQ(Child<QLineEdit>("edtId")->text(), id);
  EXPECT_FALSE(Child<QLineEdit>("edtId")->isEnabled());
  EXPECT_EQ(groups->currentIndex(), 1);
  EXPECT_EQ(Child<QComboBox>("cbxLanguage")->currentText(), "HU");
  EXPECT_EQ(expression->text(), text);
  if (const QString shot = qEnvironmentVariable("GLOSSIX_SCREENSHOT"); !shot.isEmpty())
    EXPECT_TRUE(window_->grab().save(shot)) << shot.toStdString();
  expression->end(false);
  TypeText(expression, QString::fromUtf8(" ű"));
  PickWithKeys(groups, 2);
  Click("btnSave");
  ASSERT_EQ(answerer_.seen.size(), 2u);
  EXPECT_EQ(answerer_.seen[1].text, "Saved (id:" + id + ", lang:HU)");
  const QString modified = text + QString::fromUtf8(" ű");
  EXPECT_TRUE(Rows().contains(id + "|2|HU|" + modified)) << Rows().join("\n").toStdString();

  // Filter by group and language, then by id, while typing.
  Click("btnFilter");
  PickWithKeys(groups, 2);
  PickWithKeys(Child<QComboBox>("cbxLanguage"), 1);
  ASSERT_TRUE(WaitUntil([&] { return Rows().size() < 10 && RowOf(id) >= 0; })) << Rows().join("\n").toStdString();
  for (const QString& row : Rows()) EXPECT_TRUE(row.contains("|2|HU|")) << row.toStdString();
  EXPECT_TRUE(Rows().contains(QString::fromUtf8("5|2|HU|főzelék")));
  TypeText(Child<QLineEdit>("edtId"), id);
  ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 1; })) << Rows().join("\n").toStdString();
  EXPECT_EQ(Rows(), QStringList{id + "|2|HU|" + modified});
  Click("btnClearFilter");
  EXPECT_GT(Rows().size(), 20);
  EXPECT_EQ(Child<QLineEdit>("edtId")->text(), "");
  EXPECT_EQ(groups->currentIndex(), 0);

  // Delete: confirmed, the row is gone.
  SelectRowOf(id);
  const int deletedAt = RowOf(id);
  Click("btnDelete");
  ASSERT_EQ(answerer_.seen.size(), 4u) << answerer_.Texts().join("\n").toStdString();
  EXPECT_EQ(answerer_.seen[2].caption, "Confirm");
  EXPECT_EQ(answerer_.seen[2].text, "Are you soure?");
  EXPECT_EQ(answerer_.seen[3].text, "Row deleted.");
  EXPECT_EQ(RowOf(id), -1);
  EXPECT_EQ(grid_->currentIndex().row(), std::min<int>(deletedAt, Rows().size() - 1))
      << "the row after the deleted one keeps the place";
}

}  // namespace
}  // namespace glossix::client::qt
