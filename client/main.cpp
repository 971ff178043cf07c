// glossixClient: the Expressions window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Expressions");
  window.resize(870, 500);
  window.show();
  return app.exec();
}
