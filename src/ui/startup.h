// Start-up: the main window, the hidden readme window, then the level and the
// sound bank named on the command line.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "ui/about.h"
#include "ui/principal.h"

namespace halvesk {

struct Windows {
  std::unique_ptr<PrincipalFrm> Principal;
  std::unique_ptr<About> Readme;
};

// Creates both windows over program (the readme window reads Readme.txt
// now, showing an error box when it cannot), routes the core's message
// boxes to prompts, shows the main window and opens the files that
// arguments name: `halvesk [LEVEL] [--sfx BANK]`, as the Open commands do
// after their dialogs. arguments[0] is the program's name. rawArguments,
// when given, are the same arguments as the system passed them: a file is
// opened by those bytes, so that a name that is not UTF-8 still opens.
//
// A request to end the program (SIGTERM and the like, where the system has
// them) closes the main window as File, Close does: unsaved edits are
// asked about, the sound stops.
// Prints the usage (--help) or the version (--version) and ends the
// program, before any window, when arguments ask for either.
void AnswerInformationOptions(const QStringList& arguments);

Windows StartUp(Program& program, Prompts& prompts, const QStringList& arguments,
                const std::vector<std::string>& rawArguments = {});

// The whole run of `halvesk`: the toolkit, --help and --version, the windows
// over a Program with the real dialogs, then the event loop; returns the
// program's exit status. started, when given, is called once the windows
// stand, before the loop (the start-up benchmark watches their drawing).
int RunEditor(int argc, char** argv, const std::function<void(Windows&)>& started = {});

}  // namespace halvesk
