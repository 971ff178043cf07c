// Folding of Unicode text for comparisons that ignore case, and for the text
// search that ignores accents as well: Basic Latin, Latin-1 and Latin
// Extended-A, one character for one, so a folded text keeps its length.
// Characters outside those blocks pass unchanged.
#pragma once

#include <string>
#include <string_view>

namespace glossix::client {

// Small letters for capitals ("ÁLLATOK" folds like "állatok").
std::u16string FoldCase(std::u16string_view text);

// FoldCase, then each accented letter to its base letter: á->a, ő->o, ű->u,
// ç->c, ł->l, ſ->s. Ligatures and letters without a base (æ, œ, ß, þ) stay.
std::u16string FoldForSearch(std::u16string_view text);

// What the user searches for, folded once, to be looked for in many texts
// that FoldForSearch folded beforehand (the window and glossix list --match).
class SearchText {
 public:
  explicit SearchText(std::u16string_view typed) : folded_(FoldForSearch(typed)) {}
  // True when nothing was typed: every text matches.
  bool Empty() const { return folded_.empty(); }
  // Whether `folded` (a FoldForSearch result) contains the search text.
  bool FoundIn(std::u16string_view folded) const {
    return folded.find(folded_) != std::u16string_view::npos;
  }

 private:
  std::u16string folded_;
};

}  // namespace glossix::client
