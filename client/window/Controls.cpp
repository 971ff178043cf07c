#include "client/window/Controls.h"

namespace glossix::client {

// A two-row grid (heading and one data row, which becomes the selected one),
// then each list row into the last row and one row more, then the spare row
// removed, or the one data row emptied when the list is.
void IStringGrid::ShowRows(std::shared_ptr<const IGridRows> rows) {
  SetRowCount(2);
  const int count = rows ? rows->Count() : 0;
  const int columns = rows ? rows->Columns() : 0;
  for (int index = 0; index < count; ++index) {
    const int row = RowCount() - 1;
    for (int col = 0; col < columns; ++col) SetCell(col, row, rows->Cell(col, index));
    SetRowCount(row + 2);
  }
  if (count > 0) {
    SetRowCount(RowCount() - 1);
  } else {
    for (int col = 0; col < columns; ++col) SetCell(col, 1, u"");
  }
}

void IStringGrid::ShowRowsAt(std::shared_ptr<const IGridRows> rows, int row) {
  ShowRows(std::move(rows));
  SetRow(row);
}

}  // namespace glossix::client
