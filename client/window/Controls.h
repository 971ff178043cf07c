// The controls that the Expressions window's logic talks to, by kind, with the
// behaviour each kind promises. A toolkit adapter implements them; the window
// never owns a control, it only holds pointers that outlive it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace glossix::client {

using Callback = std::function<void()>;

class IControl {
 public:
  virtual ~IControl() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  // Gives the control the keyboard focus; a control that cannot take it
  // (a label) ignores this.
  virtual void SetFocus() {}
};

// Single-line edit. Reports every change of its text, also one the program
// makes; setting the same text again is no change. A typing limit, if any,
// does not apply to text set by the program.
class IEdit : public IControl {
 public:
  virtual std::u16string Text() const = 0;
  virtual void SetText(std::u16string_view text) = 0;
  virtual void SetOnChange(Callback onChange) = 0;
};

// Select-only drop-down list. Reports a change only when the user picks an
// entry, never when the program sets the position.
class IDropDownList : public IControl {
 public:
  virtual void Clear() = 0;
  virtual void Add(std::u16string_view text) = 0;
  virtual int Count() const = 0;
  // The selected position, -1 for none. Setting a position that does not
  // exist selects none.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
  // The entry's text; empty for a position that does not exist (such as -1).
  virtual std::u16string ItemText(int index) const = 0;
  // Position of the first entry whose whole text equals `text` without regard
  // to case, or -1.
  virtual int IndexOf(std::u16string_view text) const = 0;
  // The text of the selected entry (empty when none is selected).
  std::u16string Text() const { return ItemText(ItemIndex()); }
  virtual void SetOnChange(Callback onChange) = 0;
};

// The data rows of a grid as a list that gives each cell's text on demand,
// so that a grid can show a long list without a copy of its texts.
class IGridRows {
 public:
  virtual ~IGridRows() = default;
  virtual int Count() const = 0;
  virtual int Columns() const = 0;
  // The text of column `col` (0 is the fixed column) of data row `index` (from 0).
  virtual std::u16string Cell(int col, int index) const = 0;
};

// String grid whose row 0 is the fixed heading row. When the row count drops
// to or below the selected row, the last remaining row becomes the selected one.
class IStringGrid {
 public:
  virtual ~IStringGrid() = default;
  virtual int RowCount() const = 0;
  virtual void SetRowCount(int rows) = 0;
  virtual std::u16string Cell(int col, int row) const = 0;
  virtual void SetCell(int col, int row, std::u16string_view text) = 0;
  // The selected data row (1 or more while the grid has data rows).
  virtual int Row() const = 0;
  // Selects data row `row`; a row beyond the last selects the last.
  virtual void SetRow(int row) = 0;
  // Shows `rows` as the data rows, in one step: one data row per row of the
  // list, one empty data row for an empty list, and data row 1 selected; the
  // heading row stays. The grid keeps `rows` for as long as it shows rows of
  // it. This default fills the cells one by one through SetRowCount and
  // SetCell; a grid that reads the list on demand does better.
  virtual void ShowRows(std::shared_ptr<const IGridRows> rows);
  // ShowRows, then data row `row` selected (as SetRow) with the rows in view
  // kept where they were as far as the new list and the selection allow, so
  // that a reload does not move the user's place. This default scrolls as
  // ShowRows and SetRow do.
  virtual void ShowRowsAt(std::shared_ptr<const IGridRows> rows, int row);
};

// A line of text that the program shows and the user does not edit (a
// field of the status bar).
class IText {
 public:
  virtual ~IText() = default;
  virtual void SetText(std::u16string_view text) = 0;
};

class IButton : public IControl {
 public:
  virtual void SetOnClick(Callback onClick) = 0;
};

class IMenuItem {
 public:
  virtual ~IMenuItem() = default;
  virtual void SetOnClick(Callback onClick) = 0;
};

// Starting a timer that runs already does not restart its interval.
class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
  virtual void SetOnTimer(Callback onTimer) = 0;
};

// A group box lists the controls inside it (labels and input controls).
class IGroupBox {
 public:
  virtual ~IGroupBox() = default;
  virtual std::vector<IControl*> Controls() const = 0;
};

class IWindow {
 public:
  virtual ~IWindow() = default;
  // Closes the window; closing the main window ends the program.
  virtual void Close() = 0;
};

// Every control of the Expressions window, by its name in the layout.
struct TfrmExpControls {
  IWindow* window = nullptr;
  IGroupBox* gbExpEdit = nullptr;
  IEdit* edtId = nullptr;
  IEdit* edtExpression = nullptr;
  IDropDownList* cbxGroup = nullptr;
  IDropDownList* cbxLanguage = nullptr;
  IButton* btnAdd = nullptr;
  IButton* btnModify = nullptr;
  IButton* btnSave = nullptr;
  IButton* btnCancel = nullptr;
  IButton* btnDelete = nullptr;
  IButton* btnFilter = nullptr;
  IButton* btnClearFilter = nullptr;
  IStringGrid* sgExpressions = nullptr;
  IMenuItem* Exit1 = nullptr;
  ITimer* chgTimer = nullptr;
  IMenuItem* EditGroups1 = nullptr;  // "Edit" > "Edit Groups"; may be left out
  IEdit* edtSearch = nullptr;        // "Search" above the grid; may be left out
  IText* stRows = nullptr;           // status bar: the number of rows shown; may be left out
  IEdit* edtEnglish = nullptr;       // a pair's English text (pair view; edtExpression holds
                                     // the Hungarian); without it the pair view only shows
};

}  // namespace glossix::client
