// The window's list as pairs, for the "Pairs" view: one entry per expression
// id with its group's name and its Hungarian and English rows (either may be
// missing), sortable by any column, and the grid rows that show them (id,
// group name, Hungarian, English). Rows in another language are left out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/window/Controls.h"
#include "contract/IGlossixSrvc.h"

namespace glossix::client {

struct ExpressionPair {
  int32_t id = 0;
  int32_t gid = 0;
  TExpressionPtr hu, en;
  std::u16string huFolded, enFolded;  // FoldForSearch of the texts (empty when missing)
};

// Pairs of `records` (with `folded`, the FoldForSearch of each record's text),
// in the order of each id's first record. The group is the Hungarian row's,
// else the English row's.
std::vector<ExpressionPair> PairsOf(const TArrayOfExpression& records, const std::vector<std::u16string>& folded);

// Sorts by grid column `column` (0 id, 1 group name, 2 Hungarian, 3 English),
// texts ignoring case and accents, a missing text last, ties by id.
void SortPairs(std::vector<ExpressionPair>& pairs, int column, bool ascending,
               const std::map<int32_t, std::u16string>& groupNames);

// The grid rows of the pairs at `shown` (positions in `pairs`, in order); it
// shares `pairs`, so a grid that keeps it keeps showing them.
class PairRows : public IGridRows {
 public:
  // `groupNames`: display names by group id; a group without one shows its id.
  PairRows(std::shared_ptr<const std::vector<ExpressionPair>> pairs, std::vector<uint32_t> shown,
           std::map<int32_t, std::u16string> groupNames);
  int Count() const override { return static_cast<int>(shown_.size()); }
  int Columns() const override { return 4; }
  std::u16string Cell(int col, int index) const override;

 private:
  std::shared_ptr<const std::vector<ExpressionPair>> pairs_;
  std::vector<uint32_t> shown_;
  std::map<int32_t, std::u16string> groupNames_;
};

}  // namespace glossix::client
