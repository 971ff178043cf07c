// Path masks of the web module: how PathInfo texts become masks, whole-path
// matching with "*", "?" and sets without regard to case, and the limit on
// the elements after a "*".
#include <gtest/gtest.h>

#include <string>

#include "server/http/PathMask.h"

namespace glossix::web {
namespace {

// Backslashes become slashes, and a leading slash is added only when missing. An empty text
// becomes "/", and "\\a\\b" gets no doubled slash.
TEST(PathMask, PathInfoTextsBecomeMasks) {
  EXPECT_EQ(MakePathMask("soap*"), "/soap*");
  EXPECT_EQ(MakePathMask("/"), "/");
  EXPECT_EQ(MakePathMask("wsdl*"), "/wsdl*");
  EXPECT_EQ(MakePathMask("\\a\\b"), "/a/b");
  EXPECT_EQ(MakePathMask("a\\b"), "/a/b");
  EXPECT_EQ(MakePathMask(""), "/");
}

// A mask must match the whole path. "/soap*" rejects "/xsoap" and "soap" because its leading slash
// must match, while letters compare without case, also inside sets, as "[a-c]" against "B" shows.
// "[!...]" negates a set, "?" takes exactly one character, and "**" matches the empty path.
TEST(PathMask, MatchesTheWholePathWithoutCase) {
  struct Case {
    const char* mask;
    const char* path;
    bool matches;
  } cases[] = {
      {"/soap*", "/soap", true},
      {"/soap*", "/soap/IGlossixService", true},
      {"/soap*", "/SOAPX", true},
      {"/soap*", "/SOAP/IGlossixService", true},
      {"/soap*", "/xsoap", false},
      {"/soap*", "soap", false},
      {"/soap*", "", false},
      {"/", "/", true},
      {"/", "", false},
      {"/", "/x", false},
      {"/wsdl*", "/wsdl/IGlossixService", true},
      {"/wsdl*", "/Wsdl", true},
      {"/a?c", "/abc", true},
      {"/a?c", "/ac", false},
      {"/a*b*c", "/aXXbYYc", true},
      {"/a*b*c", "/aXXbYY", false},
      {"*x", "abx", true},
      {"/[a-c]x", "/Bx", true},
      {"/[a-c]x", "/dx", false},
      {"/[!a-c]x", "/dx", true},
      {"/[!a-c]x", "/ax", false},
      {"/[xyz]", "/Y", true},
      {"**", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " ~ " + c.path);
    EXPECT_EQ(MatchesMask(c.path, c.mask), c.matches);
  }
}

// Twenty-nine characters after a star plus the end still match. Thirty raise an error quoting the
// mask, with position 32 for that 31-character mask.
TEST(PathMask, ThirtyElementsAfterAStarAreTheLimit) {
  const std::string thirty = "*" + std::string(29, 'a');  // 29 characters and the end
  EXPECT_TRUE(MatchesMask("x" + std::string(29, 'a'), thirty));
  // A mask without a star is not limited, so 40 literal characters match.
  EXPECT_TRUE(MatchesMask(std::string(40, 'b'), std::string(40, 'b')));  // no star, no limit

  const std::string tooLong = "*" + std::string(30, 'a');
  try {
    MatchesMask("x", tooLong);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "'" + tooLong + "' is an invalid mask at (32)");
  }
  // Fifteen "?", two sets and fourteen "z" after the star also exceed the limit. Here the reported
  // position equals the mask length.
  const std::string sets = "/x*" + std::string(15, '?') + "[ab][cd]" + std::string(14, 'z');
  try {
    MatchesMask("x", sets);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "'" + sets + "' is an invalid mask at (" +
                                         std::to_string(sets.size()) + ")");
  }
}

// A "[" without its closing "]" raises an error at position 6, one past the end of the
// five-character mask.
TEST(PathMask, ASetWithoutItsEndIsInvalid) {
  try {
    MatchesMask("/a", "/[abc");
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "'/[abc' is an invalid mask at (6)");
  }
}

}  // namespace
}  // namespace glossix::web
