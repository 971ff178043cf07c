/*
 * Builds two lookup tables over U+0000..U+017F once, on first use, and folds text through them one
 * unit at a time. One table maps capitals to small letters. The other maps each character to the
 * base letter of its small form. Units at or above the table end are copied unchanged, so a folded
 * text always has the input's length.
 */
#include "client/text/TextFold.h"

#include <array>

namespace glossix::client {
namespace {

// One past the last character the tables cover, the end of Latin Extended-A.
constexpr char16_t kTableEnd = 0x180;

// Base letters of U+00C0..U+017F after case folding; '.' keeps the letter.
constexpr std::u16string_view kBaseFromC0 =
    u"aaaaaa.ceeeeiiiidnooooo.ouuuuy.."  // U+00C0..U+00DF
    u"aaaaaa.ceeeeiiiidnooooo.ouuuuy.y"  // U+00E0..U+00FF
    u"aaaaaaccccccccdddde"               // U+0100..U+0112
    u"eeeeeeeeegggggggghhhhiiiiiiiiii..jjkkk"   // U+0113..U+0138
    u"llllllllllnnnnnnnnnoooooo..rrrrrrssssssss"  // U+0139..U+0161
    u"ttttttuuuuuuuuuuuuwwyyyzzzzzzs";  // U+0162..U+017F

struct Tables {
  std::array<char16_t, kTableEnd> lower{};
  std::array<char16_t, kTableEnd> base{};
};

// Capitals in Latin Extended-A alternate with their small letters: in the even ranges the capital
// has the even code, in the odd ranges the odd one. For example, U+0100 gives U+0101 and U+0139
// gives U+013A.
char16_t LowerOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 0x20;
  // U+00D7 sits among the Latin-1 capitals but is not a letter, so it stays.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x130) return u'i';
  if (c == 0x178) return 0xFF;
  if (c == 0x17F) return u's';
  const bool evenCapital = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((evenCapital && c % 2 == 0) || (oddCapital && c % 2 == 1)) return c + 1;
  return c;
}

Tables MakeTables() {
  static_assert(kBaseFromC0.size() == kTableEnd - 0xC0);
  Tables t;
  for (char16_t c = 0; c < kTableEnd; ++c) {
    t.lower[c] = LowerOf(c);
    const char16_t lower = t.lower[c];
    // The base is looked up from the already lowered character, so a capital and its small letter
    // share one base; below U+00C0, and for '.' entries, the lowered character is kept. For
    // example, U+00C1 lowers to U+00E1, whose entry at index 0x21 is 'a'.
    const char16_t base = lower >= 0xC0 ? kBaseFromC0[lower - 0xC0] : u'.';
    t.base[c] = base == u'.' ? lower : base;
  }
  return t;
}

const Tables& FoldTables() {
  // As a function-local static it is built once, on the first call, and that initialisation is
  // thread-safe.
  static const Tables tables = MakeTables();
  return tables;
}

template <size_t N>
std::u16string Fold(std::u16string_view text, const std::array<char16_t, N>& table) {
  std::u16string out(text);
  // Units at or beyond the table size pass unchanged.
  for (char16_t& c : out)
    if (c < N) c = table[c];
  return out;
}

}  // namespace

std::u16string FoldCase(std::u16string_view text) { return Fold(text, FoldTables().lower); }

std::u16string FoldForSearch(std::u16string_view text) { return Fold(text, FoldTables().base); }

}  // namespace glossix::client
