#include "client/qt/StringGridModel.h"

#include <algorithm>

namespace glossix::client::qt {

// Model row r and column c are grid cell (c + 1, r + 1), and the headers are grid row 0 and column
// 0. A cell's text comes from the headings for row 0, else from the cells set one by one, else
// from the shared row list, read only when asked. ShowRows resets the model and drops set cells,
// while SetGridRowCount wraps its change in the matching begin/end calls.
StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::max(columns, 1)), headings_(static_cast<size_t>(columns_)) {}

int StringGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : dataRows_; }

int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_ - 1; }

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return Cell(index.column() + 1, index.row() + 1);
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  return orientation == Qt::Horizontal ? Cell(section + 1, 0) : Cell(0, section + 1);
}

QString StringGridModel::Cell(int col, int row) const {
  // row may equal dataRows_ because grid rows run from 0 (headings) to dataRows_.
  if (col < 0 || col >= columns_ || row < 0 || row > dataRows_) return {};
  if (row == 0) return headings_[static_cast<size_t>(col)];
  auto set = cells_.constFind(Key(col, row));
  if (set != cells_.constEnd()) return *set;
  // Grid row r shows list record r - 1; a column past the list's own count stays empty.
  if (row <= listRows_ && col < rows_->Columns()) return QString::fromStdU16String(rows_->Cell(col, row - 1));
  return {};
}

void StringGridModel::SetCell(int col, int row, const QString& text) {
  if (col < 0 || col >= columns_ || row < 0 || row > dataRows_) return;
  if (row == 0) {
    headings_[static_cast<size_t>(col)] = text;
    // The corner heading (0, 0) belongs to no header section, so no signal is sent for it.
    if (col > 0) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    return;
  }
  cells_.insert(Key(col, row), text);
  if (col == 0) {
    emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
  } else {
    const QModelIndex cell = index(row - 1, col - 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
  }
}

void StringGridModel::SetGridRowCount(int rows) {
  const int dataRows = std::max(rows - 1, 0);
  if (dataRows == dataRows_) return;
  if (dataRows < dataRows_) {
    beginRemoveRows({}, dataRows, dataRows_ - 1);
    dataRows_ = dataRows;
    listRows_ = std::min(listRows_, dataRows);
    if (listRows_ == 0) rows_.reset();
    for (auto it = cells_.begin(); it != cells_.end();)
      it = int(it.key() >> 32) > dataRows ? cells_.erase(it) : std::next(it);
    endRemoveRows();
  } else {
    beginInsertRows({}, dataRows_, dataRows - 1);
    dataRows_ = dataRows;
    endInsertRows();
  }
}

void StringGridModel::ShowRows(std::shared_ptr<const IGridRows> rows) {
  beginResetModel();
  listRows_ = rows ? rows->Count() : 0;
  rows_ = listRows_ > 0 ? std::move(rows) : nullptr;
  dataRows_ = std::max(listRows_, 1);
  cells_.clear();
  endResetModel();
}

}  // namespace glossix::client::qt
