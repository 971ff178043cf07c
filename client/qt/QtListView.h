// The list view control (window/ListView.h) over a QTreeWidget that shows its
// rows flat, with a heading per column and single selection. The adapter wraps
// a widget that its window owns and must not outlive it.
#pragma once

#include <QTreeWidget>

#include "client/qt/QtControls.h"
#include "client/window/ListView.h"

namespace glossix::client::qt {

class QtListView : public QtControlOf<IListView> {
 public:
  explicit QtListView(QTreeWidget* tree);
  void Clear() override;
  void AddRow(const std::vector<std::u16string>& cells) override;
  int Count() const override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  std::u16string Cell(int row, int col) const override;
  void SetOnChange(Callback onChange) override { onChange_ = std::move(onChange); }

 private:
  QTreeWidget* tree_;
  Callback onChange_;
  bool programChange_ = false;  // selection changes made by the program are not reported
};

}  // namespace glossix::client::qt
