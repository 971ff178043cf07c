// A list of rows with fixed columns (a list view with headings), of which the
// user selects at most one. Another control kind beside those in Controls.h,
// with the behaviours the dialog logic relies on.
#pragma once

#include <string>
#include <vector>

#include "client/window/Controls.h"

namespace glossix::client {

class IListView : public IControl {
 public:
  virtual void Clear() = 0;
  // Appends a row; `cells` holds one text per column (missing ones are empty).
  virtual void AddRow(const std::vector<std::u16string>& cells) = 0;
  virtual int Count() const = 0;
  // The selected row, -1 for none. Setting a row that does not exist selects
  // none; setting one scrolls it into view.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
  // The text of a cell; empty for a row or column that does not exist.
  virtual std::u16string Cell(int row, int col) const = 0;
  // Reports a change when the user selects a row or clears the selection,
  // never when the program does.
  virtual void SetOnChange(Callback onChange) = 0;
};

}  // namespace glossix::client
