/*
 * Keeps a snapshot of groups and expression rows in four ordered maps that AddGroup and AddRow
 * keep in step. groups_ and groupsByName_ index groups by number and by name, and rows_ and
 * idsByText_ index rows by (id, language) and by (language, text). Fetch fills them from two
 * service calls and converts wire text to UTF-8. FindGroup and GroupValue turn group values into
 * numbers and back.
 */
#include "client/cli/Dictionary.h"

#include <charconv>

#include "client/cli/TerminalText.h"

namespace glossix::cli {

namespace {

// Accepts a non-negative int32 with only spaces around it. " 7" gives 7, while "  ", "7a", "-3"
// and any value past 2147483647 give none, because from_chars must consume the whole trimmed text
// and reports overflow.
std::optional<int32_t> WholeNumber(std::string_view text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::nullopt;
  text = text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

Dictionary Dictionary::Fetch(client::IGlossixService& service) {
  Dictionary dictionary;
  for (const client::TGroupPtr& group : service.getGroups())
    if (group) dictionary.AddGroup({group->id, Utf8FromWire(group->group)});
  for (const client::TExpressionPtr& row : service.getWordsByGroupId(-1, ""))
    if (row) dictionary.AddRow({row->id, row->gid, LangFromWire(row->lang), Utf8FromWire(row->value), 0});
  return dictionary;
}

void Dictionary::AddGroup(GroupInfo group) {
  // A replaced group's old name must leave the multimap first, or that name would still resolve to
  // this number. Only the entry with this id is erased, since other groups may share the name.
  auto old = groups_.find(group.id);
  if (old != groups_.end()) {
    for (auto it = groupsByName_.lower_bound(old->second); it != groupsByName_.end() && it->first == old->second; ++it)
      if (it->second == group.id) {
        groupsByName_.erase(it);
        break;
      }
  }
  groups_[group.id] = group.name;
  groupsByName_.emplace(group.name, group.id);
}

void Dictionary::AddRow(ExpressionRow row) {
  auto key = std::make_pair(row.id, row.lang);
  auto old = rows_.find(key);
  if (old != rows_.end()) idsByText_[{old->second.lang, old->second.text}].erase(row.id);
  idsByText_[{row.lang, row.text}].insert(row.id);
  rows_[key] = std::move(row);
}

std::vector<GroupInfo> Dictionary::Groups() const {
  std::vector<GroupInfo> groups;
  for (const auto& [id, name] : groups_) groups.push_back({id, name});
  return groups;
}

std::vector<ExpressionRow> Dictionary::Rows() const {
  std::vector<ExpressionRow> rows;
  for (const auto& [key, row] : rows_) rows.push_back(row);
  return rows;
}

GroupLookup Dictionary::FindGroup(std::string_view value) const {
  GroupLookup lookup;
  const std::string name(value);
  // The name test comes before the number test, so a group named "12" wins over group number 12.
  const size_t named = groupsByName_.count(name);
  if (named == 1) {
    lookup.gid = groupsByName_.find(name)->second;
  } else if (named > 1) {
    std::string ids;
    for (auto it = groupsByName_.lower_bound(name); it != groupsByName_.end() && it->first == name; ++it)
      ids += (ids.empty() ? "" : ", ") + std::to_string(it->second);
    lookup.error = "the group name \"" + name + "\" belongs to groups " + ids + "; give the group's number";
  } else if (auto number = WholeNumber(value)) {
    lookup.gid = number;
  } else {
    lookup.missing = true;
    lookup.error = "no group is named \"" + name + "\"";
  }
  return lookup;
}

std::string Dictionary::GroupValue(int32_t gid) const {
  auto group = groups_.find(gid);
  // Example: if groups 3 and 8 are both named "verbs", FindGroup("verbs") gives no gid, so
  // GroupValue(3) answers "3".
  if (group != groups_.end() && !group->second.empty()) {
    const GroupLookup back = FindGroup(group->second);
    if (back.gid == gid) return group->second;
  }
  return std::to_string(gid);
}

const ExpressionRow* Dictionary::Find(int32_t id, const std::string& lang) const {
  auto row = rows_.find({id, lang});
  return row == rows_.end() ? nullptr : &row->second;
}

std::vector<int32_t> Dictionary::IdsWithText(const std::string& lang, const std::string& text) const {
  auto ids = idsByText_.find({lang, text});
  if (ids == idsByText_.end()) return {};
  return {ids->second.begin(), ids->second.end()};
}

}  // namespace glossix::cli
