// Adapters that give Qt widgets the control behaviours the window logic relies
// on (window/Controls.h). Each adapter wraps one widget that the Qt window owns;
// the window owns the adapters and keeps them alive as long as its widgets.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QTimer>

#include "client/qt/StringGridModel.h"
#include "client/window/Controls.h"

namespace glossix::client::qt {

// The enabled state of any widget, for every control kind.
template <typename Kind>
class QtControlOf : public Kind {
 public:
  explicit QtControlOf(QWidget* widget) : widget_(widget) {}
  void SetEnabled(bool enabled) override { widget_->setEnabled(enabled); }
  bool Enabled() const override { return !widget_->testAttribute(Qt::WA_ForceDisabled); }
  void SetFocus() override {
    if (widget_->focusPolicy() != Qt::NoFocus) widget_->setFocus(Qt::OtherFocusReason);
  }

 private:
  QWidget* widget_;
};

using QtLabel = QtControlOf<IControl>;

// QLineEdit: textChanged reports program changes as well as typed ones.
class QtEdit : public QtControlOf<IEdit> {
 public:
  explicit QtEdit(QLineEdit* edit);
  std::u16string Text() const override;
  void SetText(std::u16string_view text) override;
  void SetOnChange(Callback onChange) override { onChange_ = std::move(onChange); }

 private:
  QLineEdit* edit_;
  Callback onChange_;
};

// QComboBox (not editable): only `activated`, the user's pick, is reported.
class QtDropDownList : public QtControlOf<IDropDownList> {
 public:
  explicit QtDropDownList(QComboBox* box);
  void Clear() override;
  void Add(std::u16string_view text) override;
  int Count() const override;
  int ItemIndex() const override;
  void SetItemIndex(int index) override;
  std::u16string ItemText(int index) const override;
  int IndexOf(std::u16string_view text) const override;
  void SetOnChange(Callback onChange) override { onChange_ = std::move(onChange); }

 private:
  QComboBox* box_;
  Callback onChange_;
};

// A QTableView over a StringGridModel as a string grid with one fixed heading
// row and one fixed first column: grid row 0 is the horizontal header, grid
// column 0 is the vertical header, and cell (0, 0) is drawn on the corner
// button. The grid starts with one data row; a list of rows is shown in one
// step, its cells read as the view paints them.
class QtStringGrid : public IStringGrid {
 public:
  // Gives `table` a model of `columns` grid columns (the fixed one included).
  explicit QtStringGrid(QTableView* table, int columns = 4);
  ~QtStringGrid() override;
  int RowCount() const override;
  void SetRowCount(int rows) override;
  std::u16string Cell(int col, int row) const override;
  void SetCell(int col, int row, std::u16string_view text) override;
  int Row() const override;
  void SetRow(int row) override;
  void ShowRows(std::shared_ptr<const IGridRows> rows) override;
  // Keeps the vertical scroll position, then scrolls only when the selected
  // row would be out of view.
  void ShowRowsAt(std::shared_ptr<const IGridRows> rows, int row) override;

 private:
  class CornerPainter;
  // Makes data row `dataRow` (grid row dataRow + 1) the current, selected row.
  void SelectRow(int dataRow);
  QTableView* table_;
  StringGridModel* model_;  // owned by the table
  CornerPainter* corner_;   // owned by the table
};

class QtButton : public QtControlOf<IButton> {
 public:
  explicit QtButton(QAbstractButton* button);
  void SetOnClick(Callback onClick) override { onClick_ = std::move(onClick); }

 private:
  Callback onClick_;
};

class QtMenuItem : public IMenuItem {
 public:
  explicit QtMenuItem(QAction* action);
  void SetOnClick(Callback onClick) override { onClick_ = std::move(onClick); }

 private:
  Callback onClick_;
};

// QTimer would restart on start(); a running timer is left alone here.
class QtTimer : public ITimer {
 public:
  explicit QtTimer(QTimer* timer);
  void Start() override;
  void Stop() override;
  bool Running() const override;
  void SetOnTimer(Callback onTimer) override { onTimer_ = std::move(onTimer); }

 private:
  QTimer* timer_;
  Callback onTimer_;
};

// A QLabel as a text the program sets (the status bar's fields).
class QtText : public IText {
 public:
  explicit QtText(QLabel* label) : label_(label) {}
  void SetText(std::u16string_view text) override;

 private:
  QLabel* label_;
};

class QtGroupBox : public IGroupBox {
 public:
  explicit QtGroupBox(std::vector<IControl*> controls) : controls_(std::move(controls)) {}
  std::vector<IControl*> Controls() const override { return controls_; }

 private:
  std::vector<IControl*> controls_;
};

class QtWindow : public IWindow {
 public:
  explicit QtWindow(QMainWindow* window) : window_(window) {}
  void Close() override { window_->close(); }

 private:
  QMainWindow* window_;
};

}  // namespace glossix::client::qt
