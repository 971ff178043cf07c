// A typing limit for a QLineEdit that, unlike QLineEdit::setMaxLength, never
// cuts text that the program sets. Owned by the line edit it is attached to.
#pragma once

#include <QLineEdit>
#include <QValidator>

namespace glossix::client::qt {

class TypingLimit : public QValidator {
 public:
  // Attaches a limit of `maxChars` characters to `edit`.
  static void Attach(QLineEdit* edit, int maxChars);

  // Refuses an edit that makes the text longer than the limit, unless the
  // text was already that long (the user may still shorten a longer text).
  State validate(QString& input, int& pos) const override;

 private:
  TypingLimit(QLineEdit* edit, int maxChars);
  int maxChars_;
  qsizetype currentLength_ = 0;
};

}  // namespace glossix::client::qt
