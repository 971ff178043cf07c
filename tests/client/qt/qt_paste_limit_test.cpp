// The typing limit on real line edits: what the user pastes or inserts is cut
// to the room left (never inside a surrogate pair), an insertion of which
// nothing fits is refused, typed keys keep stopping at the limit, and the
// Expressions window's expression field takes the first 256 characters of a
// longer paste from the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ExpressionsWindow.h"
#include "client/qt/TypingLimit.h"
#include "tests/client/qt/qt_test_support.h"

namespace glossix::client::qt {
namespace {

using test::TestApp;

struct PasteCase {
  const char* name;
  QString programText;  // set by the program first (the limit never cuts it)
  int selectFrom, selectLength;  // the user's selection (length 0: the cursor at selectFrom)
  QString pasted;
  QString expected;
  int cursor;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class PasteLimitTest : public testing::TestWithParam<PasteCase> {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_P(PasteLimitTest, CutsAnInsertionToTheRoomLeft) {
  const PasteCase& c = GetParam();
  QLineEdit edit;
  TypingLimit::Attach(&edit, 5);
  edit.setText(c.programText);
  edit.setSelection(c.selectFrom, c.selectLength);
  if (c.selectLength == 0) edit.setCursorPosition(c.selectFrom);
  edit.insert(c.pasted);  // what a paste or a drop does
  EXPECT_EQ(edit.text(), c.expected);
  EXPECT_EQ(edit.cursorPosition(), c.cursor);
}

const QString kSmiley = QString::fromUtf8("😀");  // two UTF-16 units

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteLimitTest,
    testing::Values(PasteCase{"IntoAnEmptyField", "", 0, 0, "abcdefgh", "abcde", 5},
                    PasteCase{"InTheMiddle", "abcd", 2, 0, "XYZ", "abXcd", 3},
                    PasteCase{"OverASelection", "abcde", 1, 2, "WXYZ", "aWXde", 3},
                    PasteCase{"ThatFitsWhole", "ab", 2, 0, "cde", "abcde", 5},
                    PasteCase{"IntoAFullField", "abcde", 5, 0, "XY", "abcde", 5},
                    PasteCase{"EndingInASurrogatePairThatDoesNotFit", "abc", 3, 0, "d" + kSmiley, "abcd", 4},
                    PasteCase{"OfOnlyASurrogatePairThatDoesNotFit", "abcd", 4, 0, kSmiley, "abcd", 4},
                    PasteCase{"WithASurrogatePairThatFits", "abc", 3, 0, kSmiley + "x", "abc" + kSmiley, 5},
                    // A longer program text leaves room up to its own length.
                    PasteCase{"OverASelectionInALongerProgramText", "0123456789", 2, 2, "abcdef", "01ab456789", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasteLimitUndoTest, ProgramTextIsNeverCutAndARefusedInsertionLeavesTheUndoHistory) {
  TestApp();
  QLineEdit edit, twin;
  for (QLineEdit* e : {&edit, &twin}) {
    TypingLimit::Attach(e, 5);
    e->setText("0123456789");
    EXPECT_EQ(e->text(), "0123456789");
    e->setText("ab");
    QTest::keyClicks(e, "cdefg");
    EXPECT_EQ(e->text(), "abcde");
  }
  edit.setCursorPosition(0);
  edit.insert("XY");
  EXPECT_EQ(edit.text(), "abcde") << "nothing fits: refused";
  edit.undo();
  twin.undo();
  EXPECT_EQ(edit.text(), twin.text()) << "the refused insertion left no trace in the undo history";
  EXPECT_NE(edit.text(), "abcde");
}

TEST(ExpressionFieldPasteTest, ALongerPasteIsCutTo256CharactersAndTypingStaysLimited) {
  TestApp();
  // Port 1 on the loopback refuses: the window is never shown, so nothing is fetched.
  qputenv("GLOSSIX_ENDPOINT", "http://127.0.0.1:1/cgi-bin/glossixServer.cgi/soap/IGlossixService");
  ExpressionsWindow w([] { return GetIGlossixService(false, ""); });
  auto* field = w.findChild<QLineEdit*>("edtExpression");
  ASSERT_NE(field, nullptr);
  QString text;
  for (int i = 0; i < 300; ++i) text += QChar(u"áéíóöőúüű"[i % 9]);
  QGuiApplication::clipboard()->setText(text);
  ASSERT_EQ(QGuiApplication::clipboard()->text(), text);
  field->setFocus();
  QTest::keySequence(field, QKeySequence::Paste);
  EXPECT_EQ(field->text(), text.left(256));
  QTest::keyClicks(field, "x");
  EXPECT_EQ(field->text(), text.left(256));
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, "xy");
  EXPECT_EQ(field->text(), text.left(255) + "x");
}

}  // namespace
}  // namespace glossix::client::qt
