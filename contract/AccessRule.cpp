/*
 * Splits the comma-separated list into trimmed names and allows the user when any name is "*" or
 * matches exactly.
 */
#include "contract/AccessRule.h"

#include "contract/TextUtil.h"

namespace glossix {

AccessVerdict DecideAccess(std::string_view allowedUsers, std::string_view user) {
  if (Trim(allowedUsers).empty()) return AccessVerdict::kAllowed;
  if (user.empty()) return AccessVerdict::kSignInNeeded;
  size_t at = 0;
  // Testing with <= also checks the piece after the last comma; "ann," ends with an empty name
  // that never matches a signed-in user.
  while (at <= allowedUsers.size()) {
    size_t comma = allowedUsers.find(',', at);
    if (comma == std::string_view::npos) comma = allowedUsers.size();
    const std::string name = Trim(allowedUsers.substr(at, comma - at));
    if (name == "*" || name == user) return AccessVerdict::kAllowed;
    at = comma + 1;
  }
  return AccessVerdict::kRefused;
}

}  // namespace glossix
