// Who may call what: the rule that a list of user names (the service's
// Editors or Readers setting) applies to the user the web server signed in,
// and the identity of a call's caller as the web server reported it.
#pragma once

#include <string>
#include <string_view>

namespace glossix {

// The caller of one request: the user the web server signed in ("" when
// none) and the client's address.
struct CallerIdentity {
  std::string user;
  std::string address;
};

enum class AccessVerdict {
  kAllowed,
  kSignInNeeded,  // nobody is signed in and the list names users
  kRefused,       // the signed-in user is not on the list
};

// `allowedUsers` empty (or blanks only): anyone, signed in or not; "*": any
// signed-in user; otherwise user names separated by commas, blanks around
// each ignored, compared exactly ("*" among them stands for any signed-in
// user). A list without names lets no one in.
AccessVerdict DecideAccess(std::string_view allowedUsers, std::string_view user);

}  // namespace glossix
