// The lenient UTF-8 codec and the two expression text chains, as tables of
// cases: malformed and truncated input, the 1/2/3/4-byte boundaries, surrogate
// pairs kept whole, and Hungarian letters through the whole round trip.
#include <gtest/gtest.h>

#include <string>

#include "client/text/ExpressionText.h"
#include "client/text/Utf8Lenient.h"

namespace glossix::client {
namespace {

// One decoding case. Its name becomes the test's name, so it must be unique and made of letters
// and digits only.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// Lets googletest print the case name instead of raw bytes when a check fails.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8ToUtf16Test : public testing::TestWithParam<DecodeCase> {};

// At the end of the input a cut-short sequence leaves only its lead byte as Latin-1, so
// CutShortAtEnd gives just 'A' and U+00E2.
TEST_P(Utf8ToUtf16Test, Decodes) { EXPECT_EQ(Utf8ToUtf16(GetParam().bytes), GetParam().text); }

// The decoder does not fail on any of these inputs. A byte that does not start a complete sequence
// becomes the Latin-1 character of the same value, and decoding goes on at the next byte, so 0xC3
// 0x41 gives U+00C3 then 'A'. Lone continuation bytes and 0xF8 or 0xFF are taken the same way.
// Overlong forms still decode to their value, and an encoded surrogate half stays one unit. A
// four-byte value above the Unicode range becomes NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Test,
    testing::Values(
        DecodeCase{"Empty", "", u""},
        DecodeCase{"SevenBit", "Hello, world", u"Hello, world"},
        DecodeCase{"TwoBytes", "\xC5\x91", u"\u0151"},
        DecodeCase{"Euro", "\xE2\x82\xAC", u"\u20AC"},
        DecodeCase{"LeadFollowedByAscii", "\xC3\x41", u"\u00C3A"},
        DecodeCase{"CutShortAtEnd", "A\xE2\x82", u"A\u00E2"},
        DecodeCase{"LoneLeadAtEnd", "A\xC3", u"A\u00C3"},
        DecodeCase{"FourBytesBecomeSurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        DecodeCase{"FourBytesAboveUnicodeBecomeNul", std::string("\xF7\xBF\xBF\xBF", 4), std::u16string(1, u'\0')},
        DecodeCase{"LoneContinuation", "\x80", u"\u0080"},
        DecodeCase{"ByteFF", "\xFF", u"\u00FF"},
        DecodeCase{"ByteF8StartsNothing", "\xF8\x41", u"\u00F8A"},
        DecodeCase{"OverlongNul", std::string("\xC0\x80", 2), std::u16string(1, u'\0')},
        DecodeCase{"OverlongSlash", "\xE0\x80\xAF", u"/"},
        DecodeCase{"EncodedSurrogateHalfKept", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},
        DecodeCase{"InvalidInTheMiddleGoesOn", "a\xE2\x28\xA1z", u"a\u00E2(\u00A1z"},
        DecodeCase{"Latin1BytesNotUtf8", "r\xE9sum\xE9", u"r\u00E9sum\u00E9"}),
    [](const auto& info) { return std::string(info.param.name); });

// One encoding case, named the same way as the decoding cases.
struct EncodeCase {
  const char* name;
  std::u16string text;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class Utf16ToUtf8Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(Utf16ToUtf8Test, Encodes) { EXPECT_EQ(Utf16ToUtf8(GetParam().text), GetParam().bytes); }

// The cases sit on the boundaries where the output grows from one to two to three bytes. A high
// surrogate followed by a low one becomes one four-byte sequence. Any other surrogate, whether
// lone or in the wrong order, is written as its own three-byte sequence.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(
        EncodeCase{"Empty", u"", ""},
        EncodeCase{"SevenBit", u"abc 123", "abc 123"},
        EncodeCase{"Nul", std::u16string(1, u'\0'), std::string(1, '\0')},
        EncodeCase{"Last7Bit", u"\u007F", "\x7F"},
        EncodeCase{"First2Byte", u"\u0080", "\xC2\x80"},
        EncodeCase{"Last2Byte", u"\u07FF", "\xDF\xBF"},
        EncodeCase{"First3Byte", u"\u0800", "\xE0\xA0\x80"},
        EncodeCase{"Hungarian", u"t\u0151r\u0171", "t\xC5\x91r\xC5\xB1"},
        EncodeCase{"SurrogatePairIsOneSequence", u"\U0001F600", "\xF0\x9F\x98\x80"},
        EncodeCase{"LoneHighSurrogate", std::u16string{char16_t(0xD83D), u'x'}, "\xED\xA0\xBDx"},
        EncodeCase{"LoneLowSurrogate", std::u16string{char16_t(0xDE00)}, "\xED\xB8\x80"},
        EncodeCase{"SwappedPairStaysTwoUnits", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
                   "\xED\xB8\x80\xED\xA0\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChainCase {
  const char* name;
  std::u16string window;  // what the user typed
  std::u16string wire;    // what travels: one character per UTF-8 byte
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class ExpressionChainTest : public testing::TestWithParam<ChainCase> {};

// The wire form holds each UTF-8 byte as a character of the same value. U+00E9 becomes the bytes
// 0xC3 0xA9 and so the characters U+00C3 U+00A9. Display turns those back into the typed text.
TEST_P(ExpressionChainTest, SendsUtf8BytesAndShowsTheTextAgain) {
  EXPECT_EQ(ExpressionTextToWire(GetParam().window), GetParam().wire);
  EXPECT_EQ(WireTextToDisplay(GetParam().wire), GetParam().window);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionChainTest,
    testing::Values(ChainCase{"Empty", u"", u""},
                    ChainCase{"SevenBit", u"apple tree", u"apple tree"},
                    ChainCase{"Latin1", u"\u00E9", u"\u00C3\u00A9"},
                    ChainCase{"HungarianOAndU", u"\u0151\u0171\u0150\u0170",
                              u"\u00C5\u0091\u00C5\u00B1\u00C5\u0090\u00C5\u00B0"},
                    ChainCase{"Euro", u"\u20AC", u"\u00E2\u0082\u00AC"},
                    ChainCase{"AboveBmp", u"\U0001F600", u"\u00F0\u009F\u0098\u0080"}),
    [](const auto& info) { return std::string(info.param.name); });

// The final 0xE9 starts no complete sequence, so the lenient decoding shows it unchanged as
// Latin-1.
TEST(WireTextToDisplayTest, ShowsStoredNonUtf8BytesAsLatin1) {
  // A text stored by another program in the code page itself.
  EXPECT_EQ(WireTextToDisplay(u"caf\u00E9"), u"caf\u00E9");
}

TEST(WireTextToDisplayTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // A wire text should hold only U+0000..U+00FF; anything else has no byte.
  EXPECT_EQ(WireTextToDisplay(u"a\u0151b"), u"a?b");
}

}  // namespace
}  // namespace glossix::client
