// The baseline for the editor's start: a bare Qt main window with a menu, a
// list of a few hundred rows and a status line, ended once it is drawn.
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include "first_paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu("&File")->addAction("&Open");
  auto* list = new QListWidget(&window);
  for (int i = 0; i < 300; ++i) list->addItem(QString("Row %1").arg(i));
  window.setCentralWidget(list);
  window.statusBar()->showMessage("Ready");
  window.resize(725, 434);
  new QuitOnFirstPaint(&window);
  window.show();
  return app.exec();
}
