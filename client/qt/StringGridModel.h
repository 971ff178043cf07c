// The string grid's contents as a Qt table model for a QTableView: grid row 0
// is the horizontal header, grid column 0 the vertical header, every other
// cell the table's. Data rows come from a row list read on demand (ShowRows),
// whose records the model keeps, or from cells set one by one. The view that
// shows the model owns it.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "client/window/Controls.h"

namespace glossix::client::qt {

class StringGridModel : public QAbstractTableModel {
 public:
  // A grid of `columns` columns (the fixed one included) with one data row.
  StringGridModel(int columns, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The grid's rows, the heading row included; a count below 2 keeps no data row.
  int GridRowCount() const { return dataRows_ + 1; }
  void SetGridRowCount(int rows);
  // The text of a cell; empty outside the grid.
  QString Cell(int col, int row) const;
  // Sets a cell inside the grid; a cell outside it is left alone.
  void SetCell(int col, int row, const QString& text);
  // Replaces the data rows by `rows` (one empty row for an empty list) in one
  // step: the views take it as a new model.
  void ShowRows(std::shared_ptr<const IGridRows> rows);

 private:
  static quint64 Key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }

  const int columns_;
  int dataRows_ = 1;
  std::vector<QString> headings_;          // row 0, the corner cell (0, 0) included
  std::shared_ptr<const IGridRows> rows_;  // the list behind the first `listRows_` data rows
  int listRows_ = 0;
  QHash<quint64, QString> cells_;  // data cells set one by one; they cover the list's
};

}  // namespace glossix::client::qt
