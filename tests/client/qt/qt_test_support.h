// Helpers for tests that drive real Qt widgets on the offscreen platform: the
// one QApplication, waiting on the event loop with a deadline, user-like picks
// in a drop-down list, and an answerer for the message boxes a window opens.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

namespace glossix::client::test {

// The application object, created on first use (offscreen unless a platform is set).
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "glossix_qt_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // What a window remembers (its view) goes to a folder of the test's own.
  static QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or `timeoutMs` has passed; true when done.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
  return true;
}

// Selects `index` with the arrow keys, as a user does; each step the user
// takes is reported by the list as a pick.
inline void PickWithKeys(QComboBox* box, int index) {
  box->setFocus();
  while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

// Types `text` into `widget` key by key, as a user does; characters beyond
// ASCII arrive as key events that carry only their text, as from an input method.
inline void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

// Answers each message box that becomes the active modal widget: records it
// and presses the next queued answer (OK when none is queued).
class DialogAnswerer {
 public:
  struct Seen {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
  };

  DialogAnswerer() {
    TestApp();  // the timer needs the application's thread
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOpenBox(); });
    timer_.start();
  }

  std::deque<QMessageBox::StandardButton> answers;
  std::vector<Seen> seen;

  // The texts of the boxes seen so far, in order.
  QStringList Texts() const {
    QStringList texts;
    for (const Seen& s : seen) texts << s.text;
    return texts;
  }

 private:
  void AnswerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A property, not the address: successive boxes may share one address.
    if (!box || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    auto standard = [box](QAbstractButton* b) { return b ? box->standardButton(b) : QMessageBox::NoButton; };
    seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                    standard(box->defaultButton()), standard(box->escapeButton())});
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    box->button(answer)->click();
  }

  QTimer timer_;
};

}  // namespace glossix::client::test
