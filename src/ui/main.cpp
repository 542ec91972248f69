// Start-up: the toolkit, the windows, the event loop.
#include "ui/application.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
  halvesk::HalveskApplication app(argc, argv);
  halvesk::AnswerInformationOptions(app.arguments());
  halvesk::QtPrompts prompts;
  halvesk::Program program;
  halvesk::Windows windows = halvesk::StartUp(program, prompts, app.arguments(), std::vector<std::string>(argv, argv + argc));
  return app.exec();
}
