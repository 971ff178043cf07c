// The window's list of expressions as the grid's rows: the texts of a row's
// cells (id, gid, lang, expression) are made from its record when the grid
// asks for them. It shares the records with the window, so a grid that keeps
// it keeps showing them after the window has let them go.
#pragma once

#include "client/window/Controls.h"
#include "contract/IGlossixSrvc.h"

namespace glossix::client {

class ExpressionRows : public IGridRows {
 public:
  // The present records of `list`, in order.
  explicit ExpressionRows(const TArrayOfExpression& list);
  int Count() const override { return static_cast<int>(records_.size()); }
  int Columns() const override { return 4; }
  std::u16string Cell(int col, int index) const override;

 private:
  TArrayOfExpression records_;
};

}  // namespace glossix::client
