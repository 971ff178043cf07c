/*
 * Joins expression records into Hungarian and English pairs by id, sorts the pairs by a chosen
 * column, and shows a chosen subset of them as grid rows. PairsOf takes the records together with
 * their pre-folded texts at the same index, and SortPairs orders the pairs by those folded texts
 * or by folded group names. PairRows reads a shared pair list through a vector of indices, so
 * filtering needs no copy of the pairs.
 */
#include "client/window/PairRows.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "client/text/ExpressionText.h"
#include "client/text/TextFold.h"
#include "client/window/FieldText.h"

namespace glossix::client {
namespace {

// A gid without a known name shows as its number.
std::u16string GroupName(const std::map<int32_t, std::u16string>& names, int32_t gid) {
  auto it = names.find(gid);
  return it != names.end() ? it->second : IntToFieldText(gid);
}

}  // namespace

std::vector<ExpressionPair> PairsOf(const TArrayOfExpression& records, const std::vector<std::u16string>& folded) {
  std::vector<ExpressionPair> pairs;
  std::unordered_map<int32_t, size_t> byId;
  // Records and folded texts are matched by index; extra entries in the longer of the two are
  // ignored.
  for (size_t i = 0; i < records.size() && i < folded.size(); ++i) {
    const TExpressionPtr& e = records[i];
    // The language is compared trimmed and case-folded, so " HU" counts as Hungarian; languages
    // other than hu and en are skipped.
    const std::u16string lang = FoldCase(TrimText(e->lang));
    const bool hu = lang == u"hu";
    if (!hu && lang != u"en") continue;
    // Pairs keep the order in which each id first appears.
    auto [it, added] = byId.try_emplace(e->id, pairs.size());
    if (added) pairs.push_back({e->id, e->gid, nullptr, nullptr, {}, {}});
    ExpressionPair& pair = pairs[it->second];
    // Only the first record per id and language is kept; later duplicates are ignored.
    if (hu && !pair.hu) {
      pair.hu = e;
      pair.huFolded = folded[i];
      // The Hungarian record's gid wins over the English one's, in whichever order the two come.
      pair.gid = e->gid;
    } else if (!hu && !pair.en) {
      pair.en = e;
      pair.enFolded = folded[i];
      if (!pair.hu) pair.gid = e->gid;
    }
  }
  return pairs;
}

void SortPairs(std::vector<ExpressionPair>& pairs, int column, bool ascending,
               const std::map<int32_t, std::u16string>& groupNames) {
  std::unordered_map<int32_t, std::u16string> foldedNames;
  // Group names are folded once per gid, and only when sorting by group.
  if (column == 1)
    for (const ExpressionPair& p : pairs)
      if (!foldedNames.count(p.gid)) foldedNames[p.gid] = FoldForSearch(GroupName(groupNames, p.gid));
  // (missing, text) so that a missing text goes last either way.
  auto key = [&](const ExpressionPair& p) -> std::pair<bool, const std::u16string*> {
    switch (column) {
      case 1: return {false, &foldedNames[p.gid]};
      case 2: return {!p.hu, &p.huFolded};
      case 3: return {!p.en, &p.enFolded};
      // The id column has no text key, so only the id decides.
      default: return {false, nullptr};
    }
  };
  std::stable_sort(pairs.begin(), pairs.end(), [&](const ExpressionPair& a, const ExpressionPair& b) {
    const auto ka = key(a), kb = key(b);
    // When exactly one side is missing, a comes first only if b is the missing one, so missing
    // texts go last in either direction.
    if (ka.first != kb.first) return kb.first;
    if (ka.second && *ka.second != *kb.second) return ascending ? *ka.second < *kb.second : *kb.second < *ka.second;
    // Ties break by id, ascending on a text column and in the asked direction on the id column.
    // For example, ids 3, 1, 2 sorted descending by column 0 give 3, 2, 1.
    return ascending || ka.second ? a.id < b.id : b.id < a.id;
  });
}

// `shown` lists positions in *pairs in display order; sharing the pair list lets a grid keep it
// after the window replaces it.
PairRows::PairRows(std::shared_ptr<const std::vector<ExpressionPair>> pairs, std::vector<uint32_t> shown,
                   std::map<int32_t, std::u16string> groupNames)
    : pairs_(std::move(pairs)), shown_(std::move(shown)), groupNames_(std::move(groupNames)) {}

std::u16string PairRows::Cell(int col, int index) const {
  if (index < 0 || index >= Count()) return {};
  // Each entry of shown_ is taken as a position in *pairs_.
  const ExpressionPair& p = (*pairs_)[shown_[static_cast<size_t>(index)]];
  switch (col) {
    case 0: return IntToFieldText(p.id);
    case 1: return GroupName(groupNames_, p.gid);
    case 2: return p.hu ? WireTextToDisplay(p.hu->value) : std::u16string();
    case 3: return p.en ? WireTextToDisplay(p.en->value) : std::u16string();
    default: return {};
  }
}

}  // namespace glossix::client
