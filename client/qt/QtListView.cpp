#include "client/qt/QtListView.h"

namespace glossix::client::qt {
namespace {

// Reads the UTF-16 units in place as QChar with the size passed, so the view need not end in a
// null.
QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Runs `change` with the tree's selection reports held back.
template <typename F>
void AsProgram(bool& flag, F change) {
  // The earlier value is restored rather than false, so nested program changes keep reports held
  // until the outermost one ends.
  const bool outer = flag;
  flag = true;
  change();
  flag = outer;
}

}  // namespace

// Makes a QTreeWidget a flat, read-only, single-selection list whose rows are its top-level items.
// Each program change (clearing, adding a row, selecting) runs through AsProgram. The
// itemSelectionChanged handler therefore stays silent for those changes, and only selections the
// user makes reach onChange.
QtListView::QtListView(QTreeWidget* tree) : QtControlOf<IListView>(tree), tree_(tree) {
  tree_->setRootIsDecorated(false);
  tree_->setItemsExpandable(false);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, tree_, [this] {
    if (!programChange_ && onChange_) onChange_();
  });
}

void QtListView::Clear() {
  AsProgram(programChange_, [this] { tree_->clear(); });
}

void QtListView::AddRow(const std::vector<std::u16string>& cells) {
  QStringList texts;
  for (const auto& cell : cells) texts << ToQString(cell);
  AsProgram(programChange_, [&] { tree_->addTopLevelItem(new QTreeWidgetItem(texts)); });
}

int QtListView::Count() const { return tree_->topLevelItemCount(); }

int QtListView::ItemIndex() const {
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  // With single selection at most one item is selected; none gives -1.
  return selected.isEmpty() ? -1 : tree_->indexOfTopLevelItem(selected.front());
}

void QtListView::SetItemIndex(int index) {
  AsProgram(programChange_, [&] {
    // A negative or past-the-end index finds no item and clears both selection and current item,
    // so ItemIndex then gives -1.
    QTreeWidgetItem* item = index >= 0 ? tree_->topLevelItem(index) : nullptr;
    if (!item) {
      tree_->clearSelection();
      tree_->setCurrentItem(nullptr);
      return;
    }
    tree_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree_->scrollToItem(item);
  });
}

std::u16string QtListView::Cell(int row, int col) const {
  const QTreeWidgetItem* item = row >= 0 ? tree_->topLevelItem(row) : nullptr;
  // A row or column outside the list gives an empty string.
  if (!item || col < 0 || col >= tree_->columnCount()) return {};
  return item->text(col).toStdU16String();
}

}  // namespace glossix::client::qt
