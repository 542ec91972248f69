#include "ui/startup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSessionManager>
#include <QSocketNotifier>
#include <filesystem>
#include <future>
#include <utility>

#include "platform/files.h"

#include "ui/application.h"
#include "platform/system.h"
#include "platform/termination.h"
#include "ui/paths.h"

namespace halvesk {

namespace {

// The bytes the system gave for an argument Qt decoded as text (POSIX,
// where a name's bytes need not be text).
std::string RawArgument(const QString& text, const std::vector<std::string>& raw) {
  for (const std::string& r : raw)
    if (PathText(r) == text) return r;
  return PathBytes(text);
}

// The window's command line: `halvesk [LEVEL] [--sfx BANK]`, with --help
// and --version.
QCommandLineOption DescribeCommandLine(QCommandLineParser& parser) {
  parser.setApplicationDescription("Halvesk, the sound cue editor for Tomb Raider I, II and III levels.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption sfx("sfx", "Opens the sound bank BANK (MAIN.SFX of TR2 and TR3).", "BANK");
  parser.addOption(sfx);
  parser.addPositionalArgument("LEVEL", "Opens the level file LEVEL (.phd, .tub, .tr2); a game's folder lists its levels.");
  return sfx;
}

}  // namespace

void AnswerInformationOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  DescribeCommandLine(parser);
  if (!parser.parse(arguments)) return;  // StartUp tells what is wrong, in the window
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();
}

Windows StartUp(Program& program, Prompts& prompts, const QStringList& arguments, const std::vector<std::string>& rawArguments) {
  SetMessageHandler([&prompts](const std::string& text, const std::string& caption, MsgIcon icon) {
    prompts.Message(text, caption, icon);
  });

  QCommandLineParser parser;
  const QCommandLineOption sfx = DescribeCommandLine(parser);
  const bool understood = parser.parse(arguments) && parser.positionalArguments().size() <= 1;
  auto fullPath = [&](const QString& path) {
    if constexpr (kWindowsSystem) return PathBytes(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return std::filesystem::absolute(std::filesystem::path(RawArgument(path, rawArguments))).lexically_normal().string();
  };
  // The level named is read while the window is built: reading megabytes
  // is the slow part of opening it, and the other core is free meanwhile.
  std::string level, folder;
  std::future<LevelDocument::FileRead> levelRead;
  if (understood && !parser.positionalArguments().isEmpty()) {
    level = fullPath(parser.positionalArguments().first());
    if (IsFolder(level)) {
      folder = std::exchange(level, {});
    } else {
      levelRead = std::async(std::launch::async, [level] { return LevelDocument::Read(level); });
    }
  }

  Windows w;
  w.Principal = std::make_unique<PrincipalFrm>(program, prompts);
  w.Readme = std::make_unique<About>();
  RunGuarded([&] { w.Readme->FormCreate(program.DataFolder); });
  w.Principal->SetReadmeWindow(w.Readme.get());
  w.Principal->show();
  if (const int fd = WatchTerminationRequests(); fd >= 0) {
    PrincipalFrm* principal = w.Principal.get();
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, principal);
    QObject::connect(notifier, &QSocketNotifier::activated, principal, [principal, &prompts] {
      TakeTerminationRequest();
      // No question waits: not one of the window's, nor a box already
      // open (its event loop is ended with the program's).
      prompts.EndNow();
      RunGuarded([&] { principal->EndAtOnce(); });
      QCoreApplication::exit(0);
    });
  }

  if (!understood) {
    const std::string error = parser.errorText().isEmpty() ? "Only one level can be opened at a time" : parser.errorText().toStdString();
    prompts.Message(error + "\nUsage: halvesk [LEVEL] [--sfx BANK]", kApplicationTitle, MsgIcon::Warning);
    return w;
  }
  if (levelRead.valid()) {
    // Opening the level offers what earlier runs kept of its edits.
    RunGuarded([&] { w.Principal->OpenLevel(level, [&] { return levelRead.get(); }); });
  } else {
    // What earlier runs kept of unsaved edits is offered first.
    RunGuarded([&] { w.Principal->OfferRecoveries(); });
  }
  // Without one named, the game folder and the bank of the last run, when
  // they are still there.
  if (folder.empty() && IsFolder(w.Principal->LastGameFolder())) folder = w.Principal->LastGameFolder();
  if (!folder.empty()) RunGuarded([&] { w.Principal->ListGameFolder(folder); });
  if (parser.isSet(sfx)) {
    const std::string bank = fullPath(parser.value(sfx));
    RunGuarded([&] { w.Principal->OpenSfx(bank); });
  } else if (const std::string bank = w.Principal->LastBank(); !bank.empty() && FileExists(bank)) {
    RunGuarded([&] { w.Principal->OpenSfx(bank); });
  }
  return w;
}

int RunEditor(int argc, char** argv, const std::function<void(Windows&)>& started) {
  // Under wine, Qt's usual font engine on Windows (GDI) draws no text in
  // line edits: the fields and the moveable drop-down look empty. Qt's own
  // FreeType engine draws them. On Windows itself nothing changes, and a
  // -platform argument still has the last word.
  if (RunningUnderWine() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
  HalveskApplication app(argc, argv);
  AnswerInformationOptions(app.arguments());
  QtPrompts prompts;
  Program program;
  // A halvesk.ini beside the program makes the copy portable: the window
  // keeps its settings there instead of the desktop's usual place (the
  // registry on Windows, ~/.config on Linux).
  if (const std::string portable = ExecutableFolder() + "halvesk.ini"; FileExists(portable)) program.SettingsFile = portable;
  Windows windows = StartUp(program, prompts, app.arguments(), std::vector<std::string>(argv, argv + argc));
  // A request to end the program while a box of the start was open.
  if (prompts.Ending()) return 0;
  // The desktop session ending asks to save first: the unsaved edits go to
  // the recovery file, and no question holds the session up.
#if QT_CONFIG(sessionmanager)
  QObject::connect(&app, &QGuiApplication::commitDataRequest, windows.Principal.get(), [&windows](QSessionManager&) {
    RunGuarded([&] { windows.Principal->KeepRecoveryNow(); });
  });
#endif
  if (started) started(windows);
  return app.exec();
}

}  // namespace halvesk
