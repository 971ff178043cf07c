// Integers typed into the window's fields: blanks, signs, "$" and "0x" hex,
// 32-bit limits; and the trimming used for languages.
#include <gtest/gtest.h>

#include <optional>

#include "client/window/FieldText.h"

namespace glossix::client {
namespace {

// One parameterized case: the name labels the test instance and its failure output, the text is
// fed to FieldTextToInt, and value is the expected result, with std::nullopt meaning the text must
// be rejected.
struct IntCase {
  const char* name;
  std::u16string text;
  std::optional<int32_t> value;
};

// gtest finds this overload by argument-dependent lookup, so a failing case is printed by its name
// instead of as raw bytes.
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class FieldTextToIntTest : public testing::TestWithParam<IntCase> {};

// Comparing two optionals checks acceptance and value at once: a rejected text must give nullopt,
// and an accepted one the exact integer.
TEST_P(FieldTextToIntTest, Parses) { EXPECT_EQ(FieldTextToInt(GetParam().text), GetParam().value); }

// The cases fix the grammar. Only leading spaces are skipped, not tabs or trailing blanks. A sign
// may precede a "$", "0x" or "0X" prefix, and hex digits need that prefix. The value must fit 32
// bits: decimal stops at 2147483647 and -2147483648, while "$FFFFFFFF" gives -1 and nine hex
// digits are refused. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTextToIntTest,
    testing::Values(IntCase{"Decimal", u"7", 7},
                    IntCase{"LeadingBlanks", u"   7", 7},
                    IntCase{"Plus", u"+12", 12},
                    IntCase{"Minus", u"-12", -12},
                    IntCase{"LeadingZeros", u"007", 7},
                    IntCase{"DollarHex", u"$1f", 31},
                    IntCase{"ZeroXHex", u"0x1F", 31},
                    IntCase{"ZeroCapitalXHex", u"0X10", 16},
                    IntCase{"NegativeHex", u"-$10", -16},
                    IntCase{"HexAllBits", u"$FFFFFFFF", -1},
                    IntCase{"Max", u"2147483647", 2147483647},
                    IntCase{"Min", u"-2147483648", INT32_MIN},
                    IntCase{"Empty", u"", std::nullopt},
                    IntCase{"BlanksOnly", u"   ", std::nullopt},
                    IntCase{"SignOnly", u"-", std::nullopt},
                    IntCase{"DollarOnly", u"$", std::nullopt},
                    IntCase{"ZeroXOnly", u"0x", std::nullopt},
                    IntCase{"TrailingLetter", u"7a", std::nullopt},
                    IntCase{"TrailingBlank", u"7 ", std::nullopt},
                    IntCase{"InnerBlank", u"1 2", std::nullopt},
                    IntCase{"BlankAfterSign", u"- 1", std::nullopt},
                    IntCase{"LeadingTab", u"\t7", std::nullopt},
                    IntCase{"HexDigitsWithoutPrefix", u"1F", std::nullopt},
                    IntCase{"AboveMax", u"2147483648", std::nullopt},
                    IntCase{"BelowMin", u"-2147483649", std::nullopt},
                    IntCase{"HexAbove32Bits", u"$100000000", std::nullopt},
                    IntCase{"ManyDigits", u"99999999999999999999999", std::nullopt},
                    IntCase{"FullWidthDigit", u"\uFF17", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// INT32_MIN is included because it has no positive counterpart, so writing its digits after
// negating it would overflow.
TEST(IntToFieldTextTest, WritesDecimalWithMinusSign) {
  EXPECT_EQ(IntToFieldText(0), u"0");
  EXPECT_EQ(IntToFieldText(-1), u"-1");
  EXPECT_EQ(IntToFieldText(INT32_MIN), u"-2147483648");
}

// Only ASCII blanks and control characters at the two ends go: an inner space stays, and a leading
// U+00A0 no-break space is kept.
TEST(TrimTextTest, RemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimText(u" \t HU\r\n"), u"HU");
  EXPECT_EQ(TrimText(u"E N"), u"E N");
  EXPECT_EQ(TrimText(u"\u00A0EN"), u"\u00A0EN");
  EXPECT_EQ(TrimText(u"  "), u"");
}

}  // namespace
}  // namespace glossix::client
