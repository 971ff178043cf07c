// Runs a callback when one key (without modifiers) is pressed while a given
// widget has the focus, ahead of the window's shortcuts on the same key, so
// that Escape in the search field clears it while Escape elsewhere cancels an
// edit. Owned by the widget it is attached to.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace glossix::client::qt {

class KeyAction : public QObject {
 public:
  static void Attach(QWidget* widget, int key, std::function<void()> action);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyAction(QWidget* widget, int key, std::function<void()> action);
  int key_;
  std::function<void()> action_;
};

}  // namespace glossix::client::qt
