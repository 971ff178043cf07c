// What the dictionary holds, fetched in two calls (all groups, all expression
// rows) and kept in UTF-8, with the look-ups that commands and the import
// plan need: rows by id and language, rows by text, groups by name or number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/IGlossixSrvc.h"

namespace glossix::cli {

struct GroupInfo {
  int32_t id = 0;
  std::string name;  // UTF-8
};

struct ExpressionRow {
  int32_t id = 0;
  int32_t gid = 0;
  std::string lang;  // trimmed, as stored ("HU", "EN")
  std::string text;  // UTF-8
  int line = 0;      // for rows an import plans: the file line that adds it
};

// How a group value (from an option or a file) resolves.
struct GroupLookup {
  std::optional<int32_t> gid;  // the group's number
  std::string error;           // why there is none (empty when found or merely missing)
  bool missing = false;        // no group of that name, and not a number: --create-groups may add it
};

class Dictionary {
 public:
  // Reads every group and every expression row. Raises the proxy's errors.
  static Dictionary Fetch(client::IGlossixService& service);

  // Add, or replace the group of the same number / the row of the same id and language.
  void AddGroup(GroupInfo group);
  void AddRow(ExpressionRow row);

  // Groups sorted by number.
  std::vector<GroupInfo> Groups() const;
  // Rows sorted by id, then language.
  std::vector<ExpressionRow> Rows() const;

  // A group value names a group by its name (exact bytes); a value that is no
  // group's name but a whole number is that group number (a group row need
  // not exist for it). A name that two groups share resolves to nothing.
  GroupLookup FindGroup(std::string_view value) const;
  // The value that FindGroup resolves back to `gid`: the group's name when
  // that is unambiguous, else the number.
  std::string GroupValue(int32_t gid) const;

  const ExpressionRow* Find(int32_t id, const std::string& lang) const;
  // Ids whose row in `lang` has exactly `text`, ascending.
  std::vector<int32_t> IdsWithText(const std::string& lang, const std::string& text) const;

 private:
  std::map<int32_t, std::string> groups_;
  std::multimap<std::string, int32_t> groupsByName_;
  std::map<std::pair<int32_t, std::string>, ExpressionRow> rows_;
  std::map<std::pair<std::string, std::string>, std::set<int32_t>> idsByText_;
};

}  // namespace glossix::cli
