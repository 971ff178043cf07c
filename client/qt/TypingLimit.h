// A typing limit for a QLineEdit that, unlike QLineEdit::setMaxLength, never
// cuts text that the program sets. What the user pastes or drops is cut to the
// room left. Owned by the line edit it is attached to.
#pragma once

#include <QLineEdit>
#include <QValidator>

namespace glossix::client::qt {

class TypingLimit : public QValidator {
 public:
  // Attaches a limit of `maxChars` characters (UTF-16 units) to `edit`.
  static void Attach(QLineEdit* edit, int maxChars);

  // Lets an edit make the text at most as long as the limit, or as the text
  // was before (the user may still shorten a longer text). A user's insertion
  // that goes beyond is cut from its end to what fits, never inside a
  // surrogate pair; one of which nothing fits is refused. Text that the
  // program sets is never changed.
  State validate(QString& input, int& pos) const override;

 private:
  TypingLimit(QLineEdit* edit, int maxChars);
  QLineEdit* edit_;
  int maxChars_;
  QString current_;  // the edit's text before the change being validated
};

}  // namespace glossix::client::qt
