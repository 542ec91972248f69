#include "ui/startup.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include "ui/application.h"

namespace halvesk {

Windows StartUp(Program& program, Prompts& prompts, const QStringList& arguments) {
  SetMessageHandler([&prompts](const std::string& text, const std::string& caption, MsgIcon icon) {
    prompts.Message(text, caption, icon);
  });

  Windows w;
  w.Principal = std::make_unique<PrincipalFrm>(program, prompts);
  w.Readme = std::make_unique<About>();
  RunGuarded([&] { w.Readme->FormCreate(program.DataFolder); });
  w.Principal->SetReadmeWindow(w.Readme.get());
  w.Principal->show();

  QCommandLineParser parser;
  parser.setApplicationDescription("Halvesk, the sound cue editor for Tomb Raider I, II and III levels.");
  const QCommandLineOption sfx("sfx", "Opens the sound bank BANK (MAIN.SFX of TR2 and TR3).", "BANK");
  parser.addOption(sfx);
  parser.addPositionalArgument("LEVEL", "Opens the level file LEVEL (.phd, .tub, .tr2).");
  if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
    const std::string error = parser.errorText().isEmpty() ? "Only one level can be opened at a time" : parser.errorText().toStdString();
    prompts.Message(error + "\nUsage: halvesk [LEVEL] [--sfx BANK]", kApplicationTitle, MsgIcon::Warning);
    return w;
  }
  auto fullPath = [](const QString& path) { return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString(); };
  if (!parser.positionalArguments().isEmpty()) {
    const std::string level = fullPath(parser.positionalArguments().first());
    RunGuarded([&] { w.Principal->OpenLevel(level); });
  }
  if (parser.isSet(sfx)) {
    const std::string bank = fullPath(parser.value(sfx));
    RunGuarded([&] { w.Principal->OpenSfx(bank); });
  }
  return w;
}

}  // namespace halvesk
