// The editor as `halvesk` runs, ended once its window is drawn; given a
// level, exits 1 when the drawn window lists no moveable.
#include <QComboBox>

#include "first_paint.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
  return halvesk::RunEditor(argc, argv, [argc](halvesk::Windows& windows) {
    QComboBox* moveables = windows.Principal->ListMoveables;
    new QuitOnFirstPaint(windows.Principal.get(), [argc, moveables] { return argc > 1 && moveables->count() == 0 ? 1 : 0; });
  });
}
