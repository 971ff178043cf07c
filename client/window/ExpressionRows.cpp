/*
 * Keeps shared pointers to the non-null records of a list and makes each cell's text only when the
 * grid asks for it.
 */
#include "client/window/ExpressionRows.h"

#include "client/text/ExpressionText.h"
#include "client/window/FieldText.h"

namespace glossix::client {

ExpressionRows::ExpressionRows(const TArrayOfExpression& list) {
  records_.reserve(list.size());
  // Null entries are skipped, so Count and the row indices refer only to the present records.
  for (const TExpressionPtr& record : list)
    if (record) records_.push_back(record);
}

std::u16string ExpressionRows::Cell(int col, int index) const {
  if (index < 0 || index >= Count()) return {};
  const TExpression& e = *records_[static_cast<size_t>(index)];
  switch (col) {
    case 0: return IntToFieldText(e.id);
    case 1: return IntToFieldText(e.gid);
    case 2: return e.lang;
    // Only the expression text goes through the wire-to-display chain; the language code is shown
    // as stored.
    case 3: return WireTextToDisplay(e.value);
    default: return {};
  }
}

}  // namespace glossix::client
