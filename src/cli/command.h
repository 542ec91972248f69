// The command-line tool's shared parts: the options every group of
// subcommands takes (a level, where to write, which cue), the failures it
// reports, and the steps each subcommand shares (reading a level, checking a
// sound or a frame, writing the result). Each group of subcommands lives in
// a file of its own and adds itself to the app with its Add...Commands.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "anim/cue_list.h"
#include "anim/sound_commands.h"
#include "catalogue/catalogue.h"
#include "catalogue/effect_names.h"
#include "catalogue/sound_names.h"
#include "level/level_io.h"
#include "model/level_document.h"

namespace halvesk::cli {

// What the chosen subcommand runs once the command line is parsed.
using Runner = std::function<int()>;

// A failure to report on one line of standard error.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct LevelArgs {
  std::string Path;
  std::string Catalogue;
  bool Json = false;
};

struct WriteArgs {
  bool DryRun = false;
  bool Container = false;
  bool Force = false;  // --out may replace an existing level file
  std::string Out;
};

// Which animation an edit works on, and the cue within it.
struct Target {
  uint32_t Moveable = 0;
  int32_t Animation = 0;
  int32_t Cue = 0;
  std::string Frame;
  int64_t Sound = -1;
  bool Land = false, Water = false, Anywhere = false;
  bool AllowUndefined = false;  // a sound the level does not define may be given (the cue is silent)
};

// Reading levels: a listing's (refused files fail), an edit's (opened as
// the window opens one). Either warns first of a save that did not finish.
void WarnOfInterruptedSaves(const std::string& path);
LevelFile ReadOrFail(const std::string& path);
// A level read for its cues and sounds alone (compare): its textiles unread.
LevelFile ReadCuesOrFail(const std::string& path);
LevelDocument OpenOrFail(const std::string& path);
int GameNumber(const LevelFile& f);
// The game of a level read (and not refused).
Game GameOfFile(const LevelFile& f);
// The moveable names of the catalogue (--catalogue, or the one beside the tool).
Mov_Descrip NamesFor(const LevelFile& f, const std::string& catalogue);
SoundNames SoundNamesOrNone();
// The effect names beside the tool; none, with a warning, when they cannot be read.
EffectNames EffectNamesOrNone();

// Checks of what the command line names, each failing with its reason.
int16_t RequireSoundId(const TR2_Nivel& level, Game game, int64_t sound);
// The same for IDs from 0 to count - 1.
int16_t RequireSoundIdBelow(int count, int64_t sound);
int16_t RequireSound(const TR2_Nivel& level, Game game, int64_t sound);
int16_t RequireCueSound(const TR2_Nivel& level, Game game, int64_t sound, bool allowUndefined);
// The level-wide index of the moveable's animation (from 1).
int32_t AnimationOrFail(const TR2_Nivel& level, uint32_t moveable, int32_t animation);
// Cue `cue` (from 1) of a level animation.
CommandAddress CueOrFail(const TR2_Nivel& level, int32_t levelAnimation, int32_t cue);
std::optional<Condition> ConditionAsked(const Target& t);
int CueFrameOrFail(const TR2_Nivel& level, int32_t levelAnimation, const std::string& text);

// Output.
void PrintCueRows(const std::vector<CueRow>& rows, const Mov_Descrip& names, const TR2_Nivel& level, const SoundNames& sounds,
                  Game game);
// Where a subcommand may write: never over a file it reads (the same file,
// by identity, under any name), and over an existing level file only with
// --force. Every subcommand that writes asks this before it does anything;
// reads names the level first, then any other file the command reads.
// (What the first file read is called: "the level being read", or for the
// bank's commands "the bank being read".)
void RequireOutput(const std::string& out, const std::vector<std::string>& reads, bool force,
                   const std::string& first = "the level being read");
void RequireOutput(const WriteArgs& w, const std::vector<std::string>& reads);
// told, what the command says of its change, is printed only once it is
// written (or would be, with --dry-run): a write that fails leaves no word
// of a change that did not happen.
void Write(LevelDocument& doc, const WriteArgs& w, bool changed = true, const std::string& told = {});
void ShowAnimation(const TR2_Nivel& level, uint32_t moveable, int32_t animation);

// A whole number as the window takes one: decimal digits only (no 0x16,
// no 1e3), at least low; what is refused says rule ("animations count from
// 1"). Without a rule, any decimal whole number.
CLI::Validator WholeNumber(int64_t low = INT64_MIN, const std::string& rule = {});

// Building every subcommand's options is most of a short run's start: a run
// that names its subcommand first builds that one alone (BuildOnly), any
// other run (--help, a name of no subcommand) every one. Each group adds
// its subcommands through Subcommand, which gives nothing for one not built.
void BuildOnly(std::string name);
CLI::App* Subcommand(CLI::App& app, const std::string& name, const std::string& what);

// The options shared by several subcommands.
void AddLevel(CLI::App* sub, LevelArgs& a, bool json = false);
void AddWrite(CLI::App* sub, WriteArgs& w);
void AddTarget(CLI::App* sub, Target& t, bool cue, bool frame, bool sound, bool flags);

// The groups of subcommands, each adding its own to the app.
void AddListingCommands(CLI::App& app, Runner& run);  // info, moveables, cues, sounds, lint
void AddEditCommands(CLI::App& app, Runner& run);     // add, replace, update, delete, retarget, apply
void AddAudioCommands(CLI::App& app, Runner& run);    // play, export
void AddCheckCommand(CLI::App& app, Runner& run);     // check
void AddPoseCommand(CLI::App& app, Runner& run);      // pose
void AddCompareCommand(CLI::App& app, Runner& run);   // compare, copy-cues
void AddSoundTableCommands(CLI::App& app, Runner& run);  // copy-sound
void AddBankCommands(CLI::App& app, Runner& run);        // bank list, bank export

}  // namespace halvesk::cli
