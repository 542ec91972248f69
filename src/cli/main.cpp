// halvesk-cli: the editor's core from the command line, for batch work on
// sound cues. Numbering follows the window: moveables from 0, animations
// from 1 within their moveable, cues from 1 within their animation, frames
// from 1 within their animation. Read-only subcommands never write a file;
// the ones that write save through the core's safe write and accept
// --dry-run and --out. Exit status 0 on success, 1 with one line on standard
// error on failure, 2 for a bad command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/files.h"

using namespace halvesk;
using namespace halvesk::cli;

namespace {

// The app with the groups of subcommands, in the order --help lists them:
// only the one named by `only`, when one is.
std::unique_ptr<CLI::App> MakeApp(Runner& run, const std::string& only) {
  auto app = std::make_unique<CLI::App>(
      "halvesk-cli: the sound cues of Tomb Raider I, II and III levels from the command line.\n"
      "Moveables are counted from 0, animations, cues and frames from 1, as the window shows them.");
  // Options are spelled --name on every system: a path such as /tmp/a.tr2 is
  // a path, also where CLI11 would take /name for an option (Windows).
  app->allow_windows_style_options(false);
  app->set_version_flag("--version", "halvesk-cli " HALVESK_VERSION);
  app->require_subcommand(1);
  BuildOnly(only);
  for (void (*add)(CLI::App&, Runner&) : {AddListingCommands, AddEditCommands, AddAudioCommands, AddCheckCommand, AddPoseCommand,
                                          AddCompareCommand, AddSoundTableCommands, AddBankCommands})
    add(*app, run);
  return app;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareToolProcess();
  Runner run;
  std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  // The subcommand named first is built alone; when that names none, every one.
  std::unique_ptr<CLI::App> app;
  if (arguments.size() > 1 && !arguments[1].empty() && arguments[1][0] != '-') {
    app = MakeApp(run, arguments[1]);
    if (app->get_subcommands({}).empty()) app.reset();
  }
  if (!app) app = MakeApp(run, {});

  try {
    std::vector<char*> utf8;
    for (std::string& a : arguments) utf8.push_back(a.data());
    app->parse(static_cast<int>(utf8.size()), utf8.data());
  } catch (const CLI::CallForHelp& e) {
    return app->exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app->exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app->exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "halvesk-cli: %s (see --help)\n", e.what());
    return 2;
  }
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "halvesk-cli: %s\n", e.what());
    return 1;
  }
}
