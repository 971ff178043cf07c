#include "client/qt/TypingLimit.h"

#include <algorithm>

namespace glossix::client::qt {

void TypingLimit::Attach(QLineEdit* edit, int maxChars) { edit->setValidator(new TypingLimit(edit, maxChars)); }

TypingLimit::TypingLimit(QLineEdit* edit, int maxChars)
    : QValidator(edit), edit_(edit), maxChars_(maxChars), current_(edit->text()) {
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { current_ = text; });
}

// QLineEdit undoes a refused change only when the user made it; text set by
// the program is kept whatever the answer. A user's change is validated with
// the cursor just after what was inserted.
QValidator::State TypingLimit::validate(QString& input, int& pos) const {
  const qsizetype limit = std::max<qsizetype>(maxChars_, current_.size());
  if (input.size() <= limit) return Acceptable;
  // setText clears the undo history; a user's change has just been recorded in it.
  if (!edit_->isUndoAvailable()) return Invalid;
  qsizetype from = pos - (input.size() - limit);
  if (from < 0 || pos > input.size()) return Invalid;
  if (from > 0 && input[from].isLowSurrogate() && input[from - 1].isHighSurrogate()) --from;
  QString cut = input;
  cut.remove(from, pos - from);
  if (cut == current_) return Invalid;  // nothing of the insertion fits: refuse it, as a typed key
  input = cut;
  pos = static_cast<int>(from);
  return Acceptable;
}

}  // namespace glossix::client::qt
