// The editor as src/ui/main.cpp starts it, ended once its window is drawn;
// given a level, exits 1 when the drawn window lists no moveable.
#include <QComboBox>

#include "first_paint.h"
#include "ui/application.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
  halvesk::HalveskApplication app(argc, argv);
  halvesk::AnswerInformationOptions(app.arguments());
  halvesk::QtPrompts prompts;
  halvesk::Program program;
  halvesk::Windows windows = halvesk::StartUp(program, prompts, app.arguments(), std::vector<std::string>(argv, argv + argc));
  QComboBox* moveables = windows.Principal->ListMoveables;
  new QuitOnFirstPaint(windows.Principal.get(), [&] { return argc > 1 && moveables->count() == 0 ? 1 : 0; });
  return app.exec();
}
