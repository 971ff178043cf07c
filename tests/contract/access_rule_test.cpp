// Who a list of user names admits: everyone when it is empty, any signed-in
// user for "*", else exactly the names on it; a caller nobody signed in is
// asked to sign in rather than refused.
#include <gtest/gtest.h>

#include "contract/AccessRule.h"

namespace glossix::test {
namespace {

TEST(AccessRule, ListsAgainstUsers) {
  constexpr auto kAllowed = AccessVerdict::kAllowed;
  constexpr auto kSignIn = AccessVerdict::kSignInNeeded;
  constexpr auto kRefused = AccessVerdict::kRefused;
  struct Case {
    const char* allowed;
    const char* user;
    AccessVerdict verdict;
  } cases[] = {
      {"", "", kAllowed},
      {"", "alice", kAllowed},
      {"  ", "", kAllowed},
      {"*", "", kSignIn},
      {"*", "alice", kAllowed},
      {"alice,bob", "bob", kAllowed},
      {" alice , bob ", "alice", kAllowed},
      {"alice,bob", "carol", kRefused},
      {"alice,bob", "", kSignIn},
      {"alice", "Alice", kRefused},
      {"alice", "alice ", kRefused},
      {"alice", "ali", kRefused},
      {"alicex", "alice", kRefused},
      {"alice, *", "dave", kAllowed},
      {",", "alice", kRefused},
      {",", "", kSignIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("allowed \"") + c.allowed + "\", user \"" + c.user + "\"");
    EXPECT_EQ(DecideAccess(c.allowed, c.user), c.verdict);
  }
}

}  // namespace
}  // namespace glossix::test
