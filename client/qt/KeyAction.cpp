#include "client/qt/KeyAction.h"

#include <QKeyEvent>
#include <QWidget>

namespace glossix::client::qt {

void KeyAction::Attach(QWidget* widget, int key, std::function<void()> action) {
  new KeyAction(widget, key, std::move(action));
}

KeyAction::KeyAction(QWidget* widget, int key, std::function<void()> action)
    : QObject(widget), key_(key), action_(std::move(action)) {
  widget->installEventFilter(this);
}

// Accepting the shortcut override keeps the window's shortcut for the key
// from firing; the key then arrives as an ordinary key press.
bool KeyAction::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (key->key() != key_ || !plain) return QObject::eventFilter(watched, event);
  event->accept();
  if (event->type() == QEvent::KeyPress) action_();
  return true;
}

}  // namespace glossix::client::qt
