// Folding for comparisons that ignore case (group names) and for the text
// search that ignores accents too, over the Latin letters of the dictionary.
#include <gtest/gtest.h>

#include "client/text/TextFold.h"
#include "contract/CodePage.h"

namespace glossix::client {
namespace {

// Only capitals are lowered, each to a single unit, so İ becomes a plain i and Ÿ becomes ÿ. Signs,
// ß, µ, the euro sign, an emoji's surrogate pair and Greek letters stay as they are.
TEST(TextFold, CaseFoldsCapitalsOfBasicLatin1AndExtendedA) {
  EXPECT_EQ(FoldCase(u"ÁLLATOK Állatok"), u"állatok állatok");
  EXPECT_EQ(FoldCase(u"ÁÉÍÓÖŐÚÜŰ"), u"áéíóöőúüű");
  EXPECT_EQ(FoldCase(u"ČĽŁŃŔŠŸŹŻŽİ"), u"čľłńŕšÿźżži");
  EXPECT_EQ(FoldCase(u"×÷ßµ€😀Ω"), u"×÷ßµ€😀Ω") << "signs and other scripts stay";
}

// Besides lowering, accents are removed one unit for one, so ő and ű become o and u. Ligatures, ß
// and þ remain letters of their own.
TEST(TextFold, SearchFoldDropsAccentsAndKeepsTheLength) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP", u"arvizturo tukorfurogep"},
      {u"àâäãåçèêëìîïñòôõøùûýÿ", u"aaaaaceeeiiinoooouuyy"},
      {u"ĄĆĘŁŃŚŹŻ ďěňřťů ğış ſ", u"acelnszz denrtu gis s"},
      {u"Æ Œ ß Þ ĳ", u"æ œ ß þ ĳ"},
  };
  for (const auto& [text, folded] : cases) {
    SCOPED_TRACE(WideToUtf8(text));
    EXPECT_EQ(FoldForSearch(text), folded);
  }
}

// Both sides are folded, and the typed text is sought as one run anywhere. The empty text and "o
// t" across the gap are found; "víz tűr" is not, because those two words join with no blank.
TEST(TextFold, SearchTextIgnoresCaseAndAccentsOfEitherSide) {
  const std::u16string folded = FoldForSearch(u"árvíztűrő tűz");
  for (const char16_t* typed : {u"", u"arvizturo", u"ÁRVÍZ", u"TŰZ", u"tuz", u"o t"}) {
    SCOPED_TRACE(WideToUtf8(typed));
    EXPECT_TRUE(SearchText(typed).FoundIn(folded));
  }
  for (const char16_t* typed : {u"arvizturok", u"tűzz", u"víz tűr"}) {
    SCOPED_TRACE(WideToUtf8(typed));
    EXPECT_FALSE(SearchText(typed).FoundIn(folded));
  }
}

}  // namespace
}  // namespace glossix::client
