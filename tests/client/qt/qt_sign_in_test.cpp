// The real Qt window (offscreen) against services behind a sign-in in the
// test environment (lighttpd mod_auth Basic, Apache Basic and Digest): the
// sign-in dialog, Cancel, the connection dialog, and the keyring through a
// private session bus with its own keyring daemon. Set GLOSSIX_SCREENSHOT_DIR
// to keep pictures of the two dialogs (conn-dialog.png, signin-dialog.png).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ExpressionsWindow.h"
#include "client/qt/KeychainPasswordStore.h"
#include "client/qt/SignInDialog.h"
#include "client/settings/ServiceConnection.h"
#include "tests/client/qt/qt_test_support.h"
#include "tests/support/SilentListener.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnv.h"

namespace glossix::client::qt {
namespace {

using glossix::test::SilentListener;

using glossix::test::EnvDir;
using glossix::test::EnvValue;
using test::TypeText;
using test::WaitUntil;

// Appends the service's SOAP path to a server's base URL read from the environment, so every test
// addresses the same service path on whichever server it picks.
std::string Soap(const std::string& base) { return base + "/soap/IGlossixService"; }
// The name and password that the test servers accept, both read from the environment; `remember`
// becomes the state of the sign-in dialog's remember box.
SignInAnswer Right(bool remember = false) {
  return {EnvValue("GLOSSIX_TEST_AUTH_USER"), EnvValue("GLOSSIX_TEST_AUTH_PASSWORD"), remember};
}
// The accepted user with an "x" put before the accepted password, so the password differs from the
// right one whatever the right one is.
SignInAnswer Wrong() { return {EnvValue("GLOSSIX_TEST_AUTH_USER"), "x" + EnvValue("GLOSSIX_TEST_AUTH_PASSWORD"), false}; }

// Every line that Qt logs while it lives.
class LogCollector {
 public:
  // qInstallMessageHandler takes a plain function, so the lambda captures nothing and reaches the
  // list through the static pointer; the handler that was in place is kept for the destructor.
  // Only one collector can be live at a time, since a second one would point the static at its own
  // list.
  LogCollector() {
    lines_ = &lines;
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      lines_->append(text);
    });
  }
  // Puts back the handler found at construction, so messages logged after this collector ends no
  // longer go through the static pointer to its list.
  ~LogCollector() { qInstallMessageHandler(previous_); }
  QStringList lines;

 private:
  // Static because the capture-less handler has no other way to find the live collector's list.
  static inline QStringList* lines_ = nullptr;
  QtMessageHandler previous_;
};

// Does nothing, and checks nothing, when the variable is unset or empty; otherwise the grab must
// save, or the test fails under that name.
void SaveShot(QWidget* widget, const char* name) {
  if (const QString dir = qEnvironmentVariable("GLOSSIX_SCREENSHOT_DIR"); !dir.isEmpty()) {
    EXPECT_TRUE(widget->grab().save(dir + "/" + name)) << name;
  }
}

// Answers the modal widgets as they come up: message boxes with OK, sign-in
// dialogs from `signIns` (none left, or an empty entry: Cancel), the
// connection dialog through `connection` (called at each tick while it is
// on top). Records every text shown.
class ModalAnswerer {
 public:
  // The timer polls every 10 ms on the application's thread; a modal dialog's own event loop keeps
  // it firing while exec() blocks the code that opened the dialog.
  ModalAnswerer() {
    test::TestApp();
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  std::deque<std::optional<SignInAnswer>> signIns;
  std::function<void(QDialog*)> connection;
  QStringList boxes;         // message box texts
  QStringList signInTexts;   // every label of each sign-in dialog, one entry per dialog
  QStringList texts;         // all of these, and the connection dialog's result lines

 private:
  void Tick() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top || !top->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(top)) {
      // The timer can fire again before the queued click closes the box, so a property on the
      // widget marks it as handled and stops a second answer.
      if (box->property("answered").toBool()) return;
      box->setProperty("answered", true);
      boxes << box->text();
      texts << box->text();
      box->button(QMessageBox::Ok)->click();
    } else if (top->objectName() == "dlgSignIn") {
      if (top->property("answered").toBool()) return;
      top->setProperty("answered", true);
      QStringList labels;
      // Only named labels are kept, and they are sorted by name, so each entry does not depend on
      // child order; "lblRefused: ..." sorts before "lblServer: ...".
      for (QLabel* label : top->findChildren<QLabel*>())
        if (!label->objectName().isEmpty()) labels << label->objectName() + ": " + label->text();
      labels.sort();
      signInTexts << labels.join("\n");
      texts << labels;
      SaveShot(top, "signin-dialog.png");
      // No answer means an exhausted queue or an explicit nullopt entry; both lead to Cancel.
      std::optional<SignInAnswer> answer;
      if (!signIns.empty()) {
        answer = signIns.front();
        signIns.pop_front();
      }
      auto* dialog = static_cast<QDialog*>(top);
      if (!answer) {
        // Queued, so the dialog is rejected from the event loop after Tick returns rather than
        // inside the timer's slot.
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return;
      }
      // Fills the three fields from the answer, then accepts the dialog in the same queued way.
      top->findChild<QLineEdit*>("edtUser")->setText(QString::fromStdString(answer->userName));
      top->findChild<QLineEdit*>("edtPassword")->setText(QString::fromStdString(answer->password));
      top->findChild<QCheckBox*>("chkRemember")->setChecked(answer->remember);
      QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    } else if (top->objectName() == "dlgConnection" && connection) {
      connection(static_cast<QDialog*>(top));
    }
  }
  QTimer timer_;
};

// The window as glossixClient makes it, on `settings`, with the settings file in a folder of the test's own.
struct Client {
  // Members are built in declaration order (folder, path, dialog, signIn, proxy, window), so
  // signIn gets a dialog that already exists. The window's factory captures `this` and stores what
  // it creates in `proxy`, which lets a test reach the transport it uses. The window is declared
  // last, so it is destroyed first.
  explicit Client(const ConnectionSettings& settings, IPasswordStore* store = nullptr)
      : signIn(std::make_shared<TSignIn>(dialog, store, settings.userName)),
        window([this, settings] {
          proxy = ConnectService(settings, signIn);
          return proxy;
        }) {
    // The window exists only after the initializers, so the dialog is parented here rather than in
    // its constructor.
    dialog.SetParent(&window);
    window.UseConnection(settings, path, signIn);
  }
  template <typename T>
  T* Child(const char* name) {
    T* child = window.findChild<T*>(name);
    if (!child) ADD_FAILURE() << "no " << name;
    return child;
  }
  // The grid's first heading reads "gid" only once data has loaded; a failed start leaves the
  // headings empty.
  bool Loaded() {
    return window.findChild<QTableView*>("sgExpressions")->model()->headerData(0, Qt::Horizontal).toString() == "gid";
  }
  // Names are checked in a fixed order, so the result can be compared with a literal list.
  QStringList EnabledButtons() {
    QStringList on;
    for (const char* name : {"btnAdd", "btnModify", "btnSave", "btnCancel", "btnDelete", "btnFilter", "btnClearFilter"})
      if (Child<QPushButton>(name)->isEnabled()) on << name;
    return on;
  }

  glossix::test::TempFolder folder;
  std::string path = folder.Path() + "/glossix/client.conf";
  SignInDialog dialog;
  std::shared_ptr<TSignIn> signIn;
  std::shared_ptr<THTTPRIO> proxy;
  ExpressionsWindow window;
};

// Every setting but the endpoint keeps its default.
ConnectionSettings On(const std::string& endpoint) {
  ConnectionSettings settings;
  settings.endpoint = endpoint;
  return settings;
}

struct Service {
  const char* name;
  const char* urlKey;
};
void PrintTo(const Service& service, std::ostream* out) { *out << service.name; }

class QtSignIn : public testing::TestWithParam<Service> {};

TEST_P(QtSignIn, ARefusedPasswordAsksAgainThenTheWindowLoads) {
  ModalAnswerer answerer;
  // The refused password brings a second dialog; the right one lets the window load.
  answerer.signIns = {Wrong(), Right()};
  Client client(On(Soap(EnvValue(GetParam().urlKey))));
  client.window.show();
  ASSERT_TRUE(WaitUntil([&] { return client.Loaded(); }, 20000)) << answerer.texts.join("\n").toStdString();
  EXPECT_TRUE(answerer.boxes.empty()) << answerer.boxes.join("\n").toStdString();
  ASSERT_EQ(answerer.signInTexts.size(), 2);
  const QString asks = "lblServer: 127.0.0.1:" + QString::fromStdString(Soap(EnvValue(GetParam().urlKey))).section(':', 2).section('/', 0, 0) +
                       " asks you to sign in to \"" + QString::fromStdString(EnvValue("GLOSSIX_TEST_AUTH_REALM")) + "\".";
  EXPECT_EQ(answerer.signInTexts[0].toStdString(), asks.toStdString());
  // The second dialog carries the refusal line, which sorts before the server line.
  EXPECT_EQ(answerer.signInTexts[1].toStdString(),
            ("lblRefused: The user name or password was refused.\n" + asks).toStdString());
  EXPECT_GE(client.Child<QComboBox>("cbxGroup")->count(), 2);
  EXPECT_EQ(client.window.Form().Mode(), emBrowse);
}

INSTANTIATE_TEST_SUITE_P(Servers, QtSignIn,
                         testing::Values(Service{"LighttpdBasic", "GLOSSIX_TEST_BASIC_URL"},
                                         Service{"ApacheDigest", "GLOSSIX_TEST_APACHE_DIGEST_URL"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QtSignIn, CancelEndsTheCallWithNoMessageAndNoChange) {
  // At the start: the window stays as a failed start leaves it.
  {
    ModalAnswerer answerer;
    answerer.signIns = {std::nullopt};
    Client client(On(Soap(EnvValue("GLOSSIX_TEST_APACHE_BASIC_URL"))));
    client.window.show();
    // Waits for the one dialog, then 200 ms more, so that a message box raised after Cancel would
    // already have been recorded.
    ASSERT_TRUE(WaitUntil([&] { return answerer.signInTexts.size() == 1; }, 20000));
    QTest::qWait(200);
    EXPECT_TRUE(answerer.boxes.empty()) << answerer.boxes.join("\n").toStdString();
    EXPECT_EQ(client.Child<QComboBox>("cbxGroup")->count(), 0);
    EXPECT_FALSE(client.Loaded());
    // All buttons but Clear filter are enabled: the same state that a failed start leaves in the
    // window test.
    EXPECT_EQ(client.EnabledButtons(),
              QStringList({"btnAdd", "btnModify", "btnSave", "btnCancel", "btnDelete", "btnFilter"}));
  }
  // At a save, when the password kept is refused: the edit stays as it was.
  ModalAnswerer answerer;
  answerer.signIns = {Right()};
  Client client(On(Soap(EnvValue("GLOSSIX_TEST_APACHE_BASIC_URL"))));
  client.window.show();
  ASSERT_TRUE(WaitUntil([&] { return client.Loaded(); }, 20000));
  const size_t rows = client.window.Form().Expressions().size();
  // Changing the password held by the transport makes the next call refused. The save therefore
  // raises a second dialog, which is cancelled because the queue is already empty.
  client.proxy->HTTPWebNode().Password = "changed meanwhile";
  QTest::mouseClick(client.Child<QPushButton>("btnAdd"), Qt::LeftButton);
  TypeText(client.Child<QLineEdit>("edtExpression"), "cancelled");
  test::PickWithKeys(client.Child<QComboBox>("cbxGroup"), 1);
  test::PickWithKeys(client.Child<QComboBox>("cbxLanguage"), 1);
  QTest::mouseClick(client.Child<QPushButton>("btnSave"), Qt::LeftButton);
  // Two dialogs: the start's, answered rightly, and the save's, cancelled.
  EXPECT_EQ(answerer.signInTexts.size(), 2);
  EXPECT_TRUE(answerer.boxes.empty()) << answerer.boxes.join("\n").toStdString();
  EXPECT_EQ(client.window.Form().Mode(), emAdd);
  EXPECT_EQ(client.Child<QLineEdit>("edtExpression")->text(), "cancelled");
  EXPECT_EQ(client.window.Form().Expressions().size(), rows);
}

// A file that cannot be opened reads as an empty string, so an absent server log adds nothing to
// the text that is searched.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// From a silent service (the time limit's error, then a usable window) to a
// signed-in one through "File" > "Connection...": "Test", then "OK".
TEST(QtConnection, TheDialogSwitchesServicesAndSavesTheSetting) {
  // Built before anything else, so it catches every message that follows.
  LogCollector log;
  ModalAnswerer answerer;
  answerer.signIns = {Wrong(), Right()};
  SilentListener silent;
  // The silent listener never answers, and the data timeout of 1 makes the first call (getGroups)
  // end with the timeout error.
  ConnectionSettings start = On(silent.Url());
  start.dataTimeout = 1;
  Client client(start);
  client.window.show();
  ASSERT_TRUE(WaitUntil([&] { return answerer.boxes.size() == 1; }, 20000));
  EXPECT_EQ(answerer.boxes[0].toStdString(), "Timeout was reached - URL:" + silent.Url() +
                                                 " - SOAPAction:urn:GlossixServiceIntf-IGlossixService#getGroups.");

  const std::string target = Soap(EnvValue("GLOSSIX_TEST_APACHE_BASIC_URL"));
  QString testLine;
  // The dialog's "stage" property starts as invalid, which toInt() reads as 0. At stage 0 the
  // callback fills the endpoint and user and presses Test. At stage 1 it waits until the result
  // label holds a ':' (as "Connected: ..." does), then records the result and accepts.
  answerer.connection = [&](QDialog* dialog) {
    auto* result = dialog->findChild<QLabel*>("lblTestResult");
    if (dialog->property("stage").toInt() == 0) {
      dialog->setProperty("stage", 1);
      dialog->findChild<QLineEdit*>("edtEndpoint")->setText(QString::fromStdString(target));
      dialog->findChild<QLineEdit*>("edtUser")->setText(QString::fromStdString(Right().userName));
      QMetaObject::invokeMethod(dialog->findChild<QPushButton*>("btnTest"), &QPushButton::click, Qt::QueuedConnection);
    } else if (dialog->property("stage").toInt() == 1 && result->text().contains(":")) {
      dialog->setProperty("stage", 2);
      testLine = result->text();
      answerer.texts << testLine;
      SaveShot(dialog, "conn-dialog.png");
      QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    }
  };
  client.Child<QAction>("Connection1")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return client.Loaded(); }, 20000)) << answerer.texts.join("\n").toStdString();
  EXPECT_TRUE(testLine.startsWith("Connected: ")) << testLine.toStdString();
  // Only the Test button's sign-in shows dialogs (refused, then right); the proxy built after OK
  // signs in with the password kept and asks no more.
  EXPECT_EQ(answerer.signInTexts.size(), 2) << "the switched proxy signs in with the password kept";
  // The one box is still the timeout from the start.
  EXPECT_EQ(answerer.boxes.size(), 1) << answerer.boxes.join("\n").toStdString();
  EXPECT_EQ(client.Child<QLabel>("stAddress")->text().toStdString(), target);
  EXPECT_EQ(client.window.Form().Mode(), emBrowse);
  EXPECT_FALSE(client.window.Form().Expressions().empty());
  const ConnectionSettings saved = LoadConnectionSettings(client.path);
  EXPECT_EQ(saved.endpoint, target);
  EXPECT_EQ(saved.userName, Right().userName);

  // Nothing the runs showed or logged, nor the servers' logs, holds the password.
  QString all = answerer.texts.join("\n") + "\n" + log.lines.join("\n") + "\n" + QString::fromStdString(FileText(client.path));
  for (const std::string& file : {EnvDir() + "/lighttpd-auth/lighttpd-error.log",
                                  EnvValue("GLOSSIX_TEST_APACHE_DIR") + "/error.log", EnvValue("GLOSSIX_TEST_LOG"),
                                  EnvValue("GLOSSIX_TEST_APACHE_LOG")})
    all += QString::fromStdString(FileText(file));
  EXPECT_FALSE(all.contains(QString::fromStdString(Right().password))) << all.toStdString();
}

// A session bus and a keyring daemon of the test's own, the keyring unlocked
// by a test password; both end with the object.
class PrivateKeyring {
 public:
  PrivateKeyring() {
    // Points the keyring's data and runtime folders into the temporary folder before any daemon
    // starts, so the daemons inherit them.
    setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
    // With both print options going to descriptor 1, dbus-daemon writes its address line and then
    // its process id line; --fork lets pclose return while the bus keeps running.
    FILE* bus = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    char line[512] = {};
    // strcspn cuts the line at its newline, so the address holds no trailing line break.
    if (bus && std::fgets(line, sizeof line, bus)) address_ = std::string(line, std::strcspn(line, "\n"));
    if (bus && std::fgets(line, sizeof line, bus)) busPid_ = std::atoi(line);
    if (bus) ::pclose(bus);
    // Without an address or a positive process id, the test fails and no keyring daemon is
    // started; the destructor then kills nothing.
    if (address_.empty() || busPid_ <= 0) {
      ADD_FAILURE() << "dbus-daemon did not start";
      return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    // printf feeds the unlock password on standard input; the daemon registers on the bus just
    // named in DBUS_SESSION_BUS_ADDRESS.
    if (std::system("printf test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1") != 0)
      ADD_FAILURE() << "gnome-keyring-daemon did not start";
  }
  ~PrivateKeyring() {
    // The keyring daemon ends when its bus goes.
    if (busPid_ > 0) ::kill(busPid_, SIGTERM);
  }

 private:
  glossix::test::TempFolder folder_;
  std::string address_;
  int busPid_ = 0;
};

TEST(QtKeyring, ARememberedPasswordIsStoredAndSignsInAtTheNextStart) {
  test::TestApp();
  PrivateKeyring keyring;
  KeychainPasswordStore store;
  const std::string endpoint = Soap(EnvValue("GLOSSIX_TEST_BASIC_URL"));
  {
    ModalAnswerer answerer;
    answerer.signIns = {Right(true)};
    Client client(On(endpoint), &store);
    client.window.show();
    ASSERT_TRUE(WaitUntil([&] { return client.Loaded(); }, 20000)) << answerer.texts.join("\n").toStdString();
  }
  TCredentialsRequest request;
  request.host = "127.0.0.1";
  request.port = std::stoi(endpoint.substr(endpoint.find(':', 6) + 1));
  request.realm = EnvValue("GLOSSIX_TEST_AUTH_REALM");
  // The stored entry is the user name and password joined by a newline.
  EXPECT_EQ(store.Read(TSignIn::KeyOf(request)), Right().userName + "\n" + Right().password);

  ModalAnswerer answerer;  // no answers: a dialog would be cancelled
  Client next(On(endpoint), &store);
  next.window.show();
  ASSERT_TRUE(WaitUntil([&] { return next.Loaded(); }, 20000)) << answerer.texts.join("\n").toStdString();
  // No dialog was shown, so the second start signed in from the keyring alone.
  EXPECT_TRUE(answerer.signInTexts.empty());
}

}  // namespace
}  // namespace glossix::client::qt
