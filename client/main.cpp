// glossixClient: the Expressions window over the service proxy. The service
// is the one the connection settings name (--endpoint, GLOSSIX_ENDPOINT,
// client.conf, the built-in default, in that order); a sign-in that it asks
// for goes through the sign-in dialog and the desktop's keyring. Closing the
// window ends it.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>

#include "client/qt/ExpressionsWindow.h"
#include "client/qt/KeychainPasswordStore.h"
#include "client/qt/SignInDialog.h"
#include "client/settings/ServiceConnection.h"

using namespace glossix::client;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The installed desktop entry and icon (packaging/client/): the desktop
  // shows the window under that entry, with that icon.
  QGuiApplication::setDesktopFileName("glossix-client");
  QApplication::setWindowIcon(QIcon::fromTheme("glossix"));

  QCommandLineParser parser;
  parser.setApplicationDescription("Glossix: the dictionary's window");
  parser.addHelpOption();
  QCommandLineOption endpointOption("endpoint", "The service's SOAP endpoint (instead of the settings').", "URL");
  parser.addOption(endpointOption);
  parser.process(app);

  const std::string path = ConnectionSettingsPath();
  ConnectionSettings file;
  try {
    file = LoadConnectionSettings(path);
  } catch (const std::exception& e) {
    QMessageBox::warning(nullptr, qt::ApplicationTitle(QCoreApplication::applicationFilePath()),
                         QString::fromLocal8Bit(e.what()));
  }
  ConnectionOptions options;
  if (parser.isSet(endpointOption)) options.endpoint = parser.value(endpointOption).toStdString();
  const ConnectionSettings settings = EffectiveConnectionSettings(options, file);

  qt::SignInDialog dialog;
  qt::KeychainPasswordStore keyring;
  auto signIn = std::make_shared<TSignIn>(dialog, &keyring, settings.userName);
  qt::ExpressionsWindow frmExp([settings, signIn] { return ConnectService(settings, signIn); });
  dialog.SetParent(&frmExp);
  frmExp.UseConnection(settings, path, signIn);
  frmExp.show();
  return app.exec();
}
