// glossixClient: the Expressions window over the service proxy bound to the
// default endpoint (GLOSSIX_ENDPOINT when set). Closing the window ends it.
#include <QApplication>
#include <QIcon>

#include "client/proxy/HTTPRIO.h"
#include "client/qt/ExpressionsWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The installed desktop entry and icon (packaging/client/): the desktop
  // shows the window under that entry, with that icon.
  QGuiApplication::setDesktopFileName("glossix-client");
  QApplication::setWindowIcon(QIcon::fromTheme("glossix"));
  glossix::client::qt::ExpressionsWindow frmExp([] { return glossix::client::GetIGlossixService(false, ""); });
  frmExp.show();
  return app.exec();
}
