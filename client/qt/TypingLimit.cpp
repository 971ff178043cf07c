#include "qt/TypingLimit.h"

#include <algorithm>

namespace glossix::client::qt {

void TypingLimit::Attach(QLineEdit* edit, int maxChars) { edit->setValidator(new TypingLimit(edit, maxChars)); }

TypingLimit::TypingLimit(QLineEdit* edit, int maxChars)
    : QValidator(edit), maxChars_(maxChars), currentLength_(edit->text().size()) {
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { currentLength_ = text.size(); });
}

// QLineEdit undoes a refused change only when the user made it; text set by
// the program is kept whatever the answer.
QValidator::State TypingLimit::validate(QString& input, int&) const {
  return input.size() <= std::max<qsizetype>(maxChars_, currentLength_) ? Acceptable : Invalid;
}

}  // namespace glossix::client::qt
