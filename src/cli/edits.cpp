// The subcommands that write: add, replace, update and delete a cue,
// retarget a sound, apply a cue listing. Each edit goes through the level
// document, as the window's do, and is written with --out, --dry-run and
// --container as the shared write options say.
#include "cli/command.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "anim/cue_apply.h"
#include "anim/cue_edit.h"
#include "anim/cue_review.h"
#include "level/level_io.h"
#include "model/command_edits.h"
#include "model/game_carry.h"
#include "level/level_check.h"
#include "model/cue_commands.h"
#include "platform/files.h"

namespace halvesk::cli {
namespace {

// Each edit of one cue goes through the level document, as the window's
// do: the level opened, the animation found, the edit made (or refused
// with why), the animation's cues shown as they stand, the level written.
struct OpenEdit {
  LevelDocument Doc;
  int32_t Animation = -1;  // the level-wide index
};

OpenEdit OpenTarget(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  RequireOutput(w, {a.Path});
  OpenEdit e{OpenOrFail(a.Path), -1};
  e.Animation = AnimationOrFail(e.Doc.Level(), t.Moveable, t.Animation);
  return e;
}

// The edit run as the window runs it; refused with the core's words.
int Finish(OpenEdit& e, const WriteArgs& w, const Target& t, const CueEdit& edit, const std::function<int32_t()>& cueNumber,
           const char* done) {
  const CueEditDone ran = RunCueEdit(e.Doc, edit);
  if (!ran.Done) throw Failure(ran.Refused);
  std::printf("moveable %u animation %d: cue %d %s\n", t.Moveable, t.Animation, cueNumber(), done);
  ShowAnimation(e.Doc.Level(), t.Moveable, t.Animation);
  Write(e.Doc, w);
  return 0;
}

int Add(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  OpenEdit e = OpenTarget(a, w, t);
  const Game game = e.Doc.LevelGame();
  const int16_t sound = RequireCueSound(e.Doc.Level(), game, t.Sound, t.AllowUndefined);
  const int frame = CueFrameOrFail(e.Doc.Level(), e.Animation, t.Frame);
  return Finish(e, w, t, {CueEditKind::Add, e.Animation, std::nullopt, frame, sound, ConditionAsked(t), {}},
                [&] { return CueCount(e.Doc.Level(), e.Animation); }, "added");
}

// Replace and Update: the cue keeps its condition unless one is asked for.
int Replace(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  OpenEdit e = OpenTarget(a, w, t);
  const CommandAddress cue = CueOrFail(e.Doc.Level(), e.Animation, t.Cue);
  const int16_t sound = RequireCueSound(e.Doc.Level(), e.Doc.LevelGame(), t.Sound, t.AllowUndefined);
  return Finish(e, w, t, {CueEditKind::Replace, e.Animation, cue, 0, sound, ConditionAsked(t), {}}, [&] { return t.Cue; }, "replaced");
}

int Update(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  OpenEdit e = OpenTarget(a, w, t);
  const CommandAddress cue = CueOrFail(e.Doc.Level(), e.Animation, t.Cue);
  const int frame = CueFrameOrFail(e.Doc.Level(), e.Animation, t.Frame);
  return Finish(e, w, t, {CueEditKind::Update, e.Animation, cue, frame, 0, ConditionAsked(t), {}}, [&] { return t.Cue; }, "updated");
}

int Delete(const LevelArgs& a, const WriteArgs& w, const Target& t) {
  OpenEdit e = OpenTarget(a, w, t);
  const CommandAddress cue = CueOrFail(e.Doc.Level(), e.Animation, t.Cue);
  return Finish(e, w, t, {CueEditKind::Delete, e.Animation, cue, 0, 0, std::nullopt, {}}, [&] { return t.Cue; }, "deleted");
}

int Retarget(const LevelArgs& a, const WriteArgs& w, int64_t from, int64_t to, std::optional<uint32_t> moveable) {
  RequireOutput(w, {a.Path});
  LevelDocument doc = OpenOrFail(a.Path);
  try {
    RequireSoundId(doc.Level(), doc.LevelGame(), from);
  } catch (const Failure& f) {
    throw Failure(std::string("--from: ") + f.what());
  }
  RequireSound(doc.Level(), doc.LevelGame(), to);
  if (moveable && *moveable >= doc.Level().NumMoveables) throw Failure("no moveable " + std::to_string(*moveable));
  const int changed = RunRetarget(doc, static_cast<int16_t>(from), static_cast<int16_t>(to), moveable);
  std::printf("%d cue%s changed from sound %lld to sound %lld\n", changed, changed == 1 ? "" : "s", static_cast<long long>(from),
              static_cast<long long>(to));
  Write(doc, w, changed > 0);
  return 0;
}

// Makes the cues of every animation named in the listing exactly those
// listed, in order; animations whose cues already match are not touched.
// The whole listing is checked before anything changes.
// The names a recipe is read with in a level of game.
struct NameBooks {
  Mov_Descrip Moveables;
  SoundNames Sounds = SoundNamesOrNone();
  EffectNames Effects = EffectNamesOrNone();
  NameBooks(Game game, const std::string& catalogue) {
    LevelFile f;
    f.Layout = game;
    Moveables = NamesFor(f, catalogue);
  }
  RecipeNames Names() const { return {Moveables, Sounds, Effects}; }
};

// A recipe run over every level of a game folder: each level read and
// given the recipe in memory, and then all of them written, or none when
// any refuses it.
int ApplyRecipeToFolder(const std::string& folder, const std::string& catalogue, const WriteArgs& w, const std::string& recipePath, std::string_view text) {
  if (!w.Out.empty()) throw Failure("--out names one file: a folder's levels are written in place");
  const std::vector<RecipeRow> rows = ReadRecipe(text);
  const std::vector<std::string> paths = LevelFilesIn(folder);
  if (paths.empty()) throw Failure(folder + ": no level files (.phd, .tr2, .tub) in this folder");
  std::vector<LevelRead> levels;
  std::vector<std::pair<const LevelRead*, TR2_Nivel*>> changed;
  levels.reserve(paths.size());
  std::string refused;
  for (const std::string& path : paths) {
    WarnOfInterruptedSaves(path);
    LevelRead& l = levels.emplace_back(ReadForChange(path));
    int touched = 0;
    try {
      if (!l.Refused.empty()) throw Failure(l.Refused);
      const NameBooks books(*l.File.Layout, catalogue);
      const RecipeCommands commands = CommandsOfRecipe(rows, l.File.Level, *l.File.Layout, books.Names(), true);
      for (const std::string& skipped : commands.Skipped) std::printf("%s: skipped %s\n", path.c_str(), skipped.c_str());
      touched = ApplyRecipe(l.File.Level, commands.Commands);
    } catch (const std::exception& e) {
      std::string why = e.what();
      for (size_t at = 0; (at = why.find('\n', at)) != std::string::npos; at += 3) why.replace(at, 1, "\n  ");
      refused += "\n" + path + ":\n  " + why;
      continue;
    }
    std::printf("%s: %d animation%s changed\n", path.c_str(), touched, touched == 1 ? "" : "s");
    if (touched > 0) changed.push_back({&l, &l.File.Level});
  }
  if (!refused.empty()) throw Failure(recipePath + " was not applied: no level was written" + refused);
  if (w.DryRun) {
    std::printf("dry run: nothing written\n");
    return 0;
  }
  if (changed.empty()) {
    std::printf("nothing changed: nothing written\n");
    return 0;
  }
  WriteChangedLevels(changed, w.Container);
  for (const auto& [l, level] : changed) std::printf("written: %s\n", l->Path.c_str());
  return 0;
}

int Apply(const LevelArgs& a, const WriteArgs& w, const std::string& cuesPath, bool anyGame) {
  const std::vector<uint8_t> text = ReadFileBytes(cuesPath);
  const std::string_view listing(reinterpret_cast<const char*>(text.data()), text.size());
  if (IsFolder(a.Path)) {
    if (!IsRecipe(listing)) throw Failure(cuesPath + ": a folder takes a recipe (a CSV table that starts \"" + kRecipeHeader + "\")");
    try {
      return ApplyRecipeToFolder(a.Path, a.Catalogue, w, cuesPath, listing);
    } catch (const ECueListing& e) {
      throw Failure(cuesPath + ": " + e.what());
    }
  }
  RequireOutput(w, {a.Path, cuesPath});
  LevelDocument doc = OpenOrFail(a.Path);
  int touched = 0;
  try {
    if (IsRecipe(listing)) {
      const NameBooks books(doc.LevelGame(), a.Catalogue);
      const RecipeCommands commands = CommandsOfRecipe(ReadRecipe(listing), doc.Level(), doc.LevelGame(), books.Names());
      touched = RunApplyRecipe(doc, commands.Commands);
      std::printf("%d animation%s changed\n", touched, touched == 1 ? "" : "s");
      Write(doc, w, touched > 0);
      return 0;
    }
    // A listing of another game: its IDs may be other sounds in this one.
    if (IsCommandListing(listing)) {
      const CommandListing commands = ParseCommandListing(listing, doc.Level(), doc.LevelGame());
      for (const std::string& note : commands.Notes) std::fprintf(stderr, "halvesk-cli: %s\n", note.c_str());
      touched = RunApplyCommands(doc, commands);
      std::printf("%d animation%s changed\n", touched, touched == 1 ? "" : "s");
      Write(doc, w, touched > 0);
      return 0;
    }
    const std::string otherGame = GameDifference(listing, doc.LevelGame(), SoundNamesOrNone());
    if (!otherGame.empty()) {
      std::fprintf(stderr, "halvesk-cli: %s\n", otherGame.c_str());
      if (!anyGame)
        throw Failure(cuesPath + ": the listing is of TR" + std::to_string(ListedGame(listing)) + ", the level of TR" +
                      std::to_string(doc.GameVersion()) + " (--any-game applies it as it is)");
    }
    const std::vector<WantedCue> wanted =
        ParseCueListing(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), doc.Level(), doc.LevelGame());
    touched = RunApplyListing(doc, wanted);
  } catch (const ECueListing& e) {
    throw Failure(cuesPath + ": " + e.what());
  }
  std::printf("%d animation%s changed\n", touched, touched == 1 ? "" : "s");
  Write(doc, w, touched > 0);
  return 0;
}

}  // namespace

void AddEditCommands(CLI::App& app, Runner& run) {
  struct Options {
    LevelArgs Level;
    WriteArgs Write;
    cli::Target Cue;
    int64_t From = -1, To = -1;
    std::optional<uint32_t> Moveable;
    std::string CuesFile;
    bool AnyGame = false;
  };
  auto o = std::make_shared<Options>();

  // The four cue edits: a level, a target, the write options, and what each
  // asks of the target (an existing cue, a frame, a sound, a condition).
  auto edit = [&](const char* name, const char* what, bool cue, bool frame, bool sound, bool flags,
                  int (*apply)(const LevelArgs&, const WriteArgs&, const Target&)) {
    if (CLI::App* sub = Subcommand(app, name, what)) {
      AddLevel(sub, o->Level);
      AddTarget(sub, o->Cue, cue, frame, sound, flags);
      AddWrite(sub, o->Write);
      sub->callback([o, &run, apply] { run = [o, apply] { return apply(o->Level, o->Write, o->Cue); }; });
    }
  };
  edit("add", "Add a cue at the end of an animation's commands", false, true, true, true, Add);
  edit("replace", "Give a cue another sound and condition, keeping its frame", true, false, true, true, Replace);
  edit("update", "Give a cue another frame and condition, keeping its sound", true, true, false, true, Update);
  edit("delete", "Delete a cue", true, false, false, false, Delete);

  if (CLI::App* retarget = Subcommand(app, "retarget", "Make every cue that plays one sound play another, flags and frames kept")) {
    AddLevel(retarget, o->Level);
    retarget->add_option("--from", o->From, "The sound the cues play now")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    retarget->add_option("--to", o->To, "The sound they play instead")->required()->check(WholeNumber(0, "sound IDs count from 0"));
    retarget->add_option("--moveable", o->Moveable, "Only the cues of this moveable, from 0")->check(WholeNumber(0, "moveables count from 0"));
    AddWrite(retarget, o->Write);
    retarget->callback([o, &run] { run = [o] { return Retarget(o->Level, o->Write, o->From, o->To, o->Moveable); }; });
  }

  if (CLI::App* apply = Subcommand(app, "apply", "Make the cues (or commands) of each animation in a `cues --json` (or `commands --json`) listing exactly those listed, or add a recipe's commands (CSV; to every level of a folder)")) {
    AddLevel(apply, o->Level);
    apply->add_option("CUES", o->CuesFile, "A cue listing in the form `cues --json` prints, a command listing in the form of `commands --json`, or a recipe: a CSV table with the columns moveable,animation,kind,frame,value,condition")->required();
    apply->add_flag("--any-game", o->AnyGame, "Apply a listing of another game's level as it is (its sound IDs may be other sounds here)");
    AddWrite(apply, o->Write);
    apply->callback([o, &run] { run = [o] { return Apply(o->Level, o->Write, o->CuesFile, o->AnyGame); }; });
  }
}

}  // namespace halvesk::cli
