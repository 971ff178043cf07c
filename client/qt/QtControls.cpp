/*
 * Adapts Qt widgets to the toolkit-free control interfaces: each adapter converts text between
 * std::u16string and QString and forwards a Qt signal to its stored callback when one is set.
 * QtStringGrid puts a StringGridModel behind a QTableView and maps the grid's row numbers, where
 * data row 0 is grid row 1, onto the table's current index; cell (0, 0) is also drawn on the
 * corner button through CornerPainter.
 */
#include "client/qt/QtControls.h"

#include <QEvent>
#include <algorithm>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStylePainter>

namespace glossix::client::qt {
namespace {

// Both types hold UTF-16 code units, so the text is copied unit for unit without conversion.
QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

}  // namespace

// ---- QtEdit ----

QtEdit::QtEdit(QLineEdit* edit) : QtControlOf<IEdit>(edit), edit_(edit) {
  // textChanged fires for setText as well as for typing, so SetText also reaches onChange_.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
    if (onChange_) onChange_();
  });
}

std::u16string QtEdit::Text() const { return ToU16(edit_->text()); }

void QtEdit::SetText(std::u16string_view text) { edit_->setText(ToQString(text)); }

// ---- QtDropDownList ----

QtDropDownList::QtDropDownList(QComboBox* box) : QtControlOf<IDropDownList>(box), box_(box) {
  // activated fires only for the user's choices, so SetItemIndex and Add never call onChange_.
  QObject::connect(box, &QComboBox::activated, box, [this] {
    if (onChange_) onChange_();
  });
}

void QtDropDownList::Clear() { box_->clear(); }

void QtDropDownList::Add(std::u16string_view text) {
  // QComboBox selects the first entry added to an empty list; adding selects nothing here.
  const int selected = box_->currentIndex();
  box_->addItem(ToQString(text));
  // For example, an empty box has index -1, addItem makes it 0, and it is set back to -1.
  if (box_->currentIndex() != selected) box_->setCurrentIndex(selected);
}

int QtDropDownList::Count() const { return box_->count(); }

int QtDropDownList::ItemIndex() const { return box_->currentIndex(); }

// Any index out of range, such as 5 in a list of 3, clears the selection.
void QtDropDownList::SetItemIndex(int index) { box_->setCurrentIndex(index >= 0 && index < Count() ? index : -1); }

std::u16string QtDropDownList::ItemText(int index) const {
  return index >= 0 && index < Count() ? ToU16(box_->itemText(index)) : std::u16string();
}

int QtDropDownList::IndexOf(std::u16string_view text) const {
  // MatchFixedString without MatchCaseSensitive: whole text, case ignored.
  return box_->findText(ToQString(text), Qt::MatchFixedString);
}

// ---- QtStringGrid ----

// Draws the text of cell (0, 0) on the table's corner button like a heading.
class QtStringGrid::CornerPainter : public QObject {
 public:
  // The table's first button child is taken as its corner button; without one nothing is painted.
  CornerPainter(QTableView* table) : QObject(table), corner_(table->findChild<QAbstractButton*>()) {
    if (corner_) corner_->installEventFilter(this);
  }
  const QString& Text() const { return text_; }
  void SetText(const QString& text) {
    text_ = text;
    if (corner_) corner_->update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Other objects and events pass through; returning true after painting replaces the button's
    // own drawing.
    if (watched != corner_ || event->type() != QEvent::Paint) return false;
    QStyleOptionHeader option;
    option.initFrom(corner_);
    // The button is disabled only so that it cannot select all; draw it as a live heading.
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = corner_->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = text_;
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStylePainter painter(corner_);
    painter.drawControl(QStyle::CE_Header, option);
    return true;
  }

 private:
  QAbstractButton* corner_;
  QString text_;
};

QtStringGrid::QtStringGrid(QTableView* table, int columns)
    : table_(table), model_(new StringGridModel(columns, table)), corner_(new CornerPainter(table)) {
  table_->setModel(model_);
  // With no data rows the index is invalid and no row ends up selected.
  SelectRow(0);
}

QtStringGrid::~QtStringGrid() = default;

int QtStringGrid::RowCount() const { return model_->GridRowCount(); }

void QtStringGrid::SetRowCount(int rows) {
  const int selected = table_->currentIndex().row();
  model_->SetGridRowCount(rows);
  const int dataRows = model_->rowCount();
  // The selected row follows a shrinking grid; a grid with data rows always has one.
  if (dataRows > 0 && (selected < 0 || selected >= dataRows)) SelectRow(selected < 0 ? 0 : dataRows - 1);
}

std::u16string QtStringGrid::Cell(int col, int row) const {
  // The heading cell (0, 0) is read back from the corner, the one place it is shown.
  if (col == 0 && row == 0) return ToU16(corner_->Text());
  return ToU16(model_->Cell(col, row));
}

void QtStringGrid::SetCell(int col, int row, std::u16string_view text) {
  const QString value = ToQString(text);
  // The text goes to both the corner and the model, so the model's copy stays in step.
  if (col == 0 && row == 0) corner_->SetText(value);
  model_->SetCell(col, row, value);
}

void QtStringGrid::ShowRows(std::shared_ptr<const IGridRows> rows) {
  model_->ShowRows(std::move(rows));
  SelectRow(0);
}

void QtStringGrid::SetRow(int row) {
  const int dataRows = model_->rowCount();
  // Grid row 1 is data row 0; for example, SetRow(0) selects data row 0 and SetRow(100) with 5
  // data rows selects data row 4. An empty grid keeps no selection.
  if (dataRows > 0) SelectRow(std::clamp(row - 1, 0, dataRows - 1));
}

void QtStringGrid::ShowRowsAt(std::shared_ptr<const IGridRows> rows, int row) {
  QScrollBar* bar = table_->verticalScrollBar();
  // The view keeps its old scroll position, then scrolls only as far as needed to show the current
  // row.
  const int top = bar->value();
  model_->ShowRows(std::move(rows));
  SetRow(row);
  bar->setValue(top);
  table_->scrollTo(table_->currentIndex(), QAbstractItemView::EnsureVisible);
}

void QtText::SetText(std::u16string_view text) { label_->setText(ToQString(text)); }

void QtStringGrid::SelectRow(int dataRow) {
  table_->selectionModel()->setCurrentIndex(model_->index(dataRow, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// With no current row the table's row is -1, so this gives 0.
int QtStringGrid::Row() const { return table_->currentIndex().row() + 1; }

// ---- Buttons, menu items, timer ----

QtButton::QtButton(QAbstractButton* button) : QtControlOf<IButton>(button) {
  QObject::connect(button, &QAbstractButton::clicked, button, [this] {
    if (onClick_) onClick_();
  });
}

QtMenuItem::QtMenuItem(QAction* action) {
  QObject::connect(action, &QAction::triggered, action, [this] {
    if (onClick_) onClick_();
  });
}

QtTimer::QtTimer(QTimer* timer) : timer_(timer) {
  QObject::connect(timer, &QTimer::timeout, timer, [this] {
    if (onTimer_) onTimer_();
  });
}

void QtTimer::Start() {
  // start() on a running timer restarts its interval; the check keeps a running countdown going.
  if (!timer_->isActive()) timer_->start();
}

void QtTimer::Stop() { timer_->stop(); }

bool QtTimer::Running() const { return timer_->isActive(); }

}  // namespace glossix::client::qt
