// Start-up: the toolkit, the main window, the event loop.
#include <QApplication>

#include "ui/principal.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  halvesk::PrincipalFrm principal;
  principal.show();
  return app.exec();
}
