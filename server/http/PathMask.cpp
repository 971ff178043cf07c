#include "server/http/PathMask.h"

#include <vector>

#include "contract/TextUtil.h"
#include "server/http/WebErrors.h"

namespace glossix::web {

namespace {

// Elements that may stand after a "*" before the mask is refused (the end of
// the mask counts as one).
constexpr int kMaxElementsAfterStar = 30;

struct MaskElement {
  enum Kind { Star, Literal, AnyChar, Set } kind = Literal;
  char literal = 0;
  bool inverted = false;
  std::vector<std::pair<char, char>> ranges;  // a set's characters and ranges, lower case

  bool Matches(char c) const {
    const char lc = AsciiLower(c);
    switch (kind) {
      case Literal: return lc == literal;
      case AnyChar: return true;
      case Set: {
        bool in = false;
        for (const auto& [lo, hi] : ranges)
          if (lc >= lo && lc <= hi) in = true;
        return in != inverted;
      }
      case Star: return false;
    }
    return false;
  }
};

[[noreturn]] void InvalidMask(const std::string& mask, size_t position) {
  throw EWebBrokerException("'" + mask + "' is an invalid mask at (" + std::to_string(position) + ")");
}

// Compiles a mask; raises the invalid mask error for too many elements after
// a "*" (counted from the first one) or a set without its closing "]".
std::vector<MaskElement> CompileMask(const std::string& mask) {
  std::vector<MaskElement> elements;
  bool afterStar = false;
  int counted = 0;
  auto count = [&](size_t position) {
    if (afterStar && ++counted > kMaxElementsAfterStar) InvalidMask(mask, position);
  };
  for (size_t i = 0; i < mask.size();) {
    MaskElement e;
    const size_t start = i;
    const char c = mask[i];
    if (c == '*') {
      e.kind = MaskElement::Star;
      afterStar = true;
      ++i;
      elements.push_back(e);
      continue;
    }
    if (c == '?') {
      e.kind = MaskElement::AnyChar;
      ++i;
    } else if (c == '[') {
      e.kind = MaskElement::Set;
      ++i;
      if (i < mask.size() && mask[i] == '!') {
        e.inverted = true;
        ++i;
      }
      while (i < mask.size() && mask[i] != ']') {
        char lo = AsciiLower(mask[i]), hi = lo;
        if (i + 2 < mask.size() && mask[i + 1] == '-' && mask[i + 2] != ']') {
          hi = AsciiLower(mask[i + 2]);
          i += 3;
        } else {
          ++i;
        }
        e.ranges.emplace_back(lo, hi);
      }
      if (i >= mask.size()) InvalidMask(mask, mask.size() + 1);
      ++i;  // the closing "]"
    } else {
      e.literal = AsciiLower(c);
      ++i;
    }
    count(start + 1);
    elements.push_back(e);
  }
  count(mask.size() + 1);
  return elements;
}

}  // namespace

std::string MakePathMask(const std::string& pathInfo) {
  std::string mask = pathInfo;
  for (char& c : mask)
    if (c == '\\') c = '/';
  if (mask.empty() || mask.front() != '/') mask.insert(mask.begin(), '/');
  return mask;
}

bool MatchesMask(const std::string& path, const std::string& mask) {
  const std::vector<MaskElement> elements = CompileMask(mask);
  // Greedy match that backtracks to the last "*" only.
  size_t p = 0, e = 0, starElement = 0, starPath = 0;
  bool haveStar = false;
  while (p < path.size()) {
    if (e < elements.size() && elements[e].kind == MaskElement::Star) {
      haveStar = true;
      starElement = e++;
      starPath = p;
    } else if (e < elements.size() && elements[e].Matches(path[p])) {
      ++e;
      ++p;
    } else if (haveStar) {
      e = starElement + 1;
      p = ++starPath;
    } else {
      return false;
    }
  }
  while (e < elements.size() && elements[e].kind == MaskElement::Star) ++e;
  return e == elements.size();
}

}  // namespace glossix::web
