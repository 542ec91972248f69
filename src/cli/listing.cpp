// The read-only listings: info, moveables, cues, sounds and lint, each as
// text for people or, with --json, for scripts.
#include "cli/command.h"

#include "model/game_folder.h"
#include "model/sound_table_commands.h"
#include "level/game_rules.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <memory>

#include "anim/cue_apply.h"
#include "anim/cue_list.h"
#include "catalogue/command_text.h"
#include "anim/cue_review.h"
#include "level/level_check.h"
#include "platform/files.h"
#include "sound/sound_table.h"
#include "sound/playback.h"

using json = nlohmann::ordered_json;

namespace halvesk::cli {
namespace {

// Both output forms come from one JSON object, so a field added here shows up in the text and the
// JSON alike. The json type is the ordered one, which keeps keys as inserted: the order of the
// statements below is the order printed.
int Info(const LevelArgs& a) {
  const LevelFile f = ReadOrFail(a.Path);
  const TR2_Nivel& l = f.Level;
  const size_t defined = DefinedSounds(l, GameOfFile(f)).size();
  // Two characters of prefix, eight hex digits and the terminator take 11 of the 16 bytes. A
  // version of 0x2D is shown as 0x0000002D.
  char version[16];
  std::snprintf(version, sizeof version, "0x%08X", f.Version);
  json info = {{"game", "TR" + std::to_string(GameNumber(f))},
               {"version", version},
               {"demo_layout", l.DemoLayout},
               {"container", f.Compressed},
               {"moveables", l.NumMoveables},
               {"animations", l.NumAnimations},
               {"anim_command_words", l.NumAnimCommandWords},
               {"play_sound_commands", ListCues(l).size()},
               {"sounds_defined", defined},
               {"sound_details", l.NumSoundDetails},
               {"sample_indices", l.NumSampleIndices}};
  // Left out, not set to 0, for games whose rules keep the samples outside the level, so a script
  // has to test for the key.
  if (RulesOf(*f.Layout).SamplesInLevel) info["sample_bytes"] = l.NumSamples;
  // The sounds embedded for TRX after the classic layout.
  if (!l.Embedded) {
    info["embedded"] = "none";
  } else {
    info["embedded"] = l.Embedded->Name();
    info["embedded_type"] = l.Embedded->Type;
    // Damaged embedded data reports its name, type and damage only. The counts and the played flag
    // are added just for undamaged data, so their absence does not mean zero.
    if (l.Embedded->Damaged()) {
      info["embedded_damage"] = l.Embedded->Damage;
    } else {
      info["embedded_sounds"] = l.Embedded->Sounds.size();
      info["embedded_samples"] = l.Embedded->SampleCount();
      info["embedded_played"] = l.Embedded->Played();
      if (!l.Embedded->Played())
        info["embedded_note"] = "current TRX builds ignore " + l.Embedded->Name() + " (they read version " +
                                std::to_string(kTrxjVersionPlayed) + " and later)";
    }
  }
  if (a.Json) {
    std::printf("%s\n", info.dump(2).c_str());
  } else {
    // Strings are taken out with get because dump would print them in quotes; numbers and booleans
    // go through dump. The temporary strings behind c_str() last until the printf call has
    // returned.
    for (const auto& [key, value] : info.items())
      std::printf("%-20s %s\n", key.c_str(), value.is_string() ? value.get<std::string>().c_str() : value.dump().c_str());
  }
  return 0;
}

// Collects the rows as JSON first, then prints them either as they are or as tab-separated lines
// read back from the same rows, so the two forms cannot disagree. A key renamed in the rows must
// be renamed in the text loop too, which looks the values up by name.
int Moveables(const LevelArgs& a) {
  const LevelFile f = ReadOrFail(a.Path);
  const Mov_Descrip names = NamesFor(f, a.Catalogue);
  json rows = json::array();
  for (uint32_t m = 0; m < f.Level.NumMoveables; ++m) {
    const TR2_Moveable& mv = f.Level.Moveables[m];
    // A first animation of 0xFFFF means the moveable has none: it becomes null in JSON and "-" in
    // the text. A negative animation count is listed as 0.
    rows.push_back({{"moveable", m},
                    {"object_id", mv.ObjectID},
                    {"name", MoveableCaption(names, mv.ObjectID)},
                    {"first_animation", mv.Animation == 0xFFFF ? json(nullptr) : json(mv.Animation)},
                    {"animations", std::max(0, AnimationCountOf(f.Level, static_cast<int32_t>(m)))}});
  }
  // Runs before either form is printed and writes to standard error, so a damaged level is
  // reported with --json too while standard output stays parseable.
  for (uint32_t m = 0; m < f.Level.NumMoveables; ++m)
    if (AnimationRunDamaged(f.Level, static_cast<int32_t>(m)))
      std::fprintf(stderr, "halvesk-cli: warning: moveable %u: its animations are damaged (the moveables' order gives it more "
                           "than the level's %u animations hold); %d are listed\n",
                   m, f.Level.NumAnimations, std::max(0, AnimationCountOf(f.Level, static_cast<int32_t>(m))));
  if (a.Json) {
    std::printf("%s\n", rows.dump(2).c_str());
    return 0;
  }
  std::printf("moveable\tobject_id\tname\tfirst_animation\tanimations\n");
  for (const json& r : rows)
    std::printf("%u\t%u\t%s\t%s\t%d\n", r["moveable"].get<uint32_t>(), r["object_id"].get<uint32_t>(),
                r["name"].get<std::string>().c_str(), r["first_animation"].is_null() ? "-" : r["first_animation"].dump().c_str(),
                r["animations"].get<int>());
  return 0;
}

// A moveable or animation number the level has not fails, saying what it has.
void RequireListed(const TR2_Nivel& level, std::optional<uint32_t> moveable, std::optional<int32_t> animation) {
  // Has to come before the animation test: with a moveable number past the end, the loop below
  // would match nothing and the message would claim that the moveable has 0 animations.
  if (moveable && *moveable >= level.NumMoveables) throw Failure("no moveable " + std::to_string(*moveable));
  // An animation that does not exist fails as a moveable that does not.
  if (animation) {
    // The largest animation count among the moveables asked about: the one named, or all of them
    // when none is. With moveable 3 holding 10 animations, asking for animation 12 fails with
    // "moveable 3 has no animation 12 (it has 10)". Without a moveable, a number passes as soon as
    // one moveable reaches it, and the listing then holds only those that do.
    int32_t most = 0;
    for (uint32_t m = 0; m < level.NumMoveables; ++m)
      if (!moveable || m == *moveable) most = std::max(most, AnimationCountOf(level, static_cast<int32_t>(m)));
    if (*animation < 1 || *animation > most)
      throw Failure((moveable ? "moveable " + std::to_string(*moveable) + " has no animation " : "no moveable has an animation ") +
                    std::to_string(*animation) + " (" + (moveable ? "it has " : "the most any has is ") + std::to_string(most) + ")");
  }
}

// The numbers are checked before listing, so an empty result means that there are no cues there,
// not that the number was wrong. The JSON is the form the apply subcommand takes back as a cue
// listing, so a change to its layout has to be matched by what apply parses.
int Cues(const LevelArgs& a, std::optional<uint32_t> moveable, std::optional<int32_t> animation) {
  const LevelFile f = ReadOrFail(a.Path);
  RequireListed(f.Level, moveable, animation);
  const std::vector<CueRow> rows = ListCues(f.Level, moveable, animation);
  if (a.Json) {
    const SoundNames sounds = SoundNamesOrNone();
    std::printf("%s\n", CueListingText(rows, &sounds, GameOfFile(f)).c_str());
    return 0;
  }
  PrintCueRows(rows, NamesFor(f, a.Catalogue), f.Level, SoundNamesOrNone(), GameOfFile(f));
  return 0;
}

// A command as `commands --json` gives it: where it stands, its kind and
// stored operands, and what they mean in the level's game.
json CommandJson(const TR2_Nivel& level, Game game, const CommandRow& r, const SoundNames& sounds, const EffectNames& effects) {
  const AnimCommand& c = r.Read.Command;
  const CommandKindRule& rule = RuleOf(c.Kind);
  // The stored operands are given as they stand, as many as the rule of the kind says. The named
  // keys added further down are readings of these same values, so a script can use either.
  json operands = json::array();
  for (int k = 0; k < rule.Operands; ++k) operands.push_back(c.Operands[static_cast<size_t>(k)]);
  json row = {{"moveable", r.Moveable},         {"animation", r.Animation}, {"level_animation", r.LevelAnimation},
              {"position", r.Read.Position},    {"command", r.Index + 1},   {"kind", std::string(rule.Key)},
              {"operands", std::move(operands)}};
  // Present only for kinds tied to a frame. ShownFrame turns the stored frame into the number
  // shown to people, which needs the animation's level-wide index, not its number within the
  // moveable.
  if (rule.Framed) row["frame"] = ShownFrame(level, r.LevelAnimation, c.Frame());
  // There is no default case: every kind is named, so compilers that warn about unhandled enum
  // values point here when one is added. Until it gets a case, a new kind would carry only the
  // common keys.
  switch (c.Kind) {
    case CommandKind::MoveOrigin:
      row["x"] = c.Operands[0];
      row["y"] = c.Operands[1];
      row["z"] = c.Operands[2];
      break;
    case CommandKind::JumpVelocity:
      row["vertical"] = c.Operands[0];
      row["horizontal"] = c.Operands[1];
      break;
    case CommandKind::PlaySound: {
      // One word holds both the sound ID and the condition, so the ID is masked out here and the
      // condition read from the whole word below. The cast to unsigned comes first, so a stored -1
      // is masked as 0xFFFF.
      const int16_t id = static_cast<int16_t>(static_cast<uint16_t>(c.Operands[1]) & kSoundIdMask);
      row["sound"] = id;
      row["condition"] = ConditionName(ConditionOfWord(c.Operands[1]));
      // A sound without a known name gets no sound_name key here, whereas the sounds listing
      // always has the key, empty or not.
      if (const std::string& name = SoundName(sounds, game, id); !name.empty()) row["sound_name"] = name;
      break;
    }
    case CommandKind::Effect: {
      const int number = EffectNumberOf(c.Operands[1]);
      row["effect"] = number;
      row["effect_name"] = EffectCaption(effects, game, number);
      if (const std::optional<std::string> foot = FootOf(game, c.Operands[1])) row["foot"] = *foot;
      break;
    }
    case CommandKind::EmptyHands:
    case CommandKind::Kill: break;
  }
  return row;
}

// The JSON rows and the text lines are made separately, the first by CommandJson and the second by
// CommandValuesText, but both walk ListCommands with the same filter, so they hold the same
// commands in the same order. A new detail has to be added on both sides to show in both.
int Commands(const LevelArgs& a, std::optional<uint32_t> moveable, std::optional<int32_t> animation) {
  const LevelFile f = ReadOrFail(a.Path);
  RequireListed(f.Level, moveable, animation);
  const Game game = GameOfFile(f);
  const SoundNames sounds = SoundNamesOrNone();
  const EffectNames effects = EffectNamesOrNone();
  json rows = json::array();
  for (const CommandRow& r : ListCommands(f.Level, moveable, animation)) rows.push_back(CommandJson(f.Level, game, r, sounds, effects));
  if (a.Json) {
    std::printf("%s\n", rows.dump(2).c_str());
    return 0;
  }
  // For people: one line a command, what it does in words.
  std::printf("moveable\tanimation\tcommand\tkind\tframe\twhat\n");
  for (const CommandRow& r : ListCommands(f.Level, moveable, animation)) {
    const AnimCommand& c = r.Read.Command;
    std::printf("%u\t%d\t%d\t%s\t%s\t%s\n", r.Moveable, r.Animation, r.Index + 1, std::string(RuleOf(c.Kind).Key).c_str(),
                c.Framed() ? std::to_string(ShownFrame(f.Level, r.LevelAnimation, c.Frame())).c_str() : "-",
                CommandValuesText(game, c, sounds, effects).c_str());
  }
  return 0;
}

// One row per sound the level describes. Several keys depend on the row: details is null for an
// embedded sound, overrides_level exists only for one, and range and pitch only where the sound
// has them. Code that reads the rows back must allow for this.
int Sounds(const LevelArgs& a) {
  const LevelFile f = ReadOrFail(a.Path);
  const SoundNames sounds = SoundNamesOrNone();
  json rows = json::array();
  const Game game = GameOfFile(f);
  for (const SoundFacts& s : DescribeSounds(f.Level, game)) {
    json row = {{"sound", s.Sound},
                {"samples", s.Samples},
                {"cues", s.Cues},
                {"sound_name", SoundName(sounds, game, s.Sound)},
                {"source", SoundSourceName(s.Source)},
                {"details", s.Source == SoundSource::Embedded ? json(nullptr) : json(s.Record)},
                {"volume", s.Settings.Volume},
                {"chance", s.Settings.Chance}};
    if (s.Source == SoundSource::Embedded) row["overrides_level"] = s.OverridesLevel;
    if (s.HasRangeAndPitch) {
      row["range"] = s.Settings.Range;
      row["pitch"] = s.Settings.Pitch;
    }
    row["mode"] = s.Settings.Mode;
    row["mode_name"] = ModeName(game, s.Settings.Mode);
    row["no_pan"] = s.Settings.NoPan;
    row["random_pitch"] = s.Settings.RandomPitch;
    row["random_volume"] = s.Settings.RandomVolume;
    row["characteristics"] = s.Characteristics;
    row["sound_sources"] = s.Sources;
    row["sample_indices"] = s.SampleIndices;
    if (RulesOf(game).SamplesInLevel || s.Source == SoundSource::Embedded) row["sample_bytes"] = s.SampleBytes;
    rows.push_back(std::move(row));
  }
  if (a.Json) {
    std::printf("%s\n", rows.dump(2).c_str());
    return 0;
  }
  // A level with sounds embedded for TRX says where each comes from, in a
  // column of its own after the others.
  const bool sources = f.Level.Embedded != nullptr;
  // The heading and the rows test the same flag, so the fifth column is there in both or in
  // neither.
  std::printf("sound\tsamples\tcues\tsound_name%s\n", sources ? "\tsource" : "");
  for (const json& r : rows) {
    std::printf("%d\t%d\t%d\t%s", r["sound"].get<int>(), r["samples"].get<int>(), r["cues"].get<int>(),
                r["sound_name"].get<std::string>().c_str());
    // Rows of sounds that are not embedded have no overrides_level key; value() gives false for
    // them, where a plain lookup followed by get would fail.
    if (sources)
      std::printf("\t%s", (r["source"].get<std::string>() + (r.value("overrides_level", false) ? " (overrides level)" : "")).c_str());
    std::printf("\n");
  }
  return 0;
}

// The shape shared by the single-level, folder and --fix forms of lint. A null moveable marks a
// problem of the level as a whole, and the text output in Lint relies on that null to choose its
// wording; cue and command are null where the problem names none.
json ProblemsOf(const LevelFile& f) {
  json problems = json::array();
  for (const CueProblem& p : FindProblems(f.Level, GameOfFile(f)))
    problems.push_back({{"moveable", p.WholeLevel ? json(nullptr) : json(p.Moveable)},
                        {"animation", p.Animation},
                        {"cue", p.Cue ? json(*p.Cue) : json(nullptr)},
                        {"command", p.Command ? json(*p.Command) : json(nullptr)},
                        {"problem", p.What}});
  return problems;
}

// A folder's levels, one line each: how many problems, or why the level
// was refused. Exit status 1 when any has a problem or was refused.
int LintFolder(const LevelArgs& a) {
  const std::vector<std::string> levels = LevelFilesIn(a.Path);
  if (levels.empty()) throw Failure(a.Path + ": no level files (.phd, .tr2, .tub) in this folder");
  json all = json::array();
  bool clean = true;
  // The try stands inside the callback, so a level that cannot be read becomes a "refused" entry
  // and the walk goes on to the next. Each entry has either "problems" or "refused". Text lines
  // appear as the levels are read, while the JSON is held back until the end because it is a
  // single array.
  WalkLevels(levels, nullptr, [&](const std::string& path, size_t, size_t) {
    json entry = {{"file", path}};
    try {
      const json problems = ProblemsOf(ReadOrFail(path));
      entry["problems"] = problems;
      clean = clean && problems.empty();
      if (!a.Json) std::printf("%zu problem%s\t%s\n", problems.size(), problems.size() == 1 ? "" : "s", path.c_str());
    } catch (const std::exception& e) {
      entry["refused"] = e.what();
      clean = false;
      if (!a.Json) std::printf("REFUSED %s\n", e.what());
    }
    all.push_back(std::move(entry));
  });
  if (a.Json) std::printf("%s\n", all.dump(2).c_str());
  return clean ? 0 : 1;
}

// The cues a modder should look at.
// lint --fix: what the level's problems can be mended by, mended through
// the document and written as every edit writes; then the problems left.
json FixedProblems(const LevelArgs& a, const WriteArgs& w) {
  // Done before the level is opened, as the writing subcommands do, so that unusable output
  // options fail before any work starts.
  RequireOutput(w, {a.Path});
  LevelDocument doc = OpenOrFail(a.Path);
  bool fixed = false;
  try {
    // True only when the order had to be changed; the same flag decides on the message and tells
    // Write whether there is a change.
    fixed = RunSortSamples(doc);
  } catch (const ESoundTable& e) {
    throw Failure(a.Path + ": the sample indices cannot be put in order: " + e.what());
  }
  if (fixed) std::printf("sample indices put in ascending order, each sound pointed at its samples again\n");
  Write(doc, w, fixed, {});
  // ProblemsOf takes a LevelFile, so one is filled from the document in memory. Nothing is read
  // back from disk, so with --dry-run the problems listed are also those left after the mending.
  LevelFile file;
  file.Level = doc.Level();
  file.Layout = doc.LevelGame();
  return ProblemsOf(file);
}

int Lint(const LevelArgs& a, bool fix, const WriteArgs& w) {
  // The parser accepts the write options for lint in any case, because they are registered on the
  // subcommand. Without this test they would be ignored silently when --fix is missing.
  if (!fix && (w.DryRun || w.Container || w.Force || !w.Out.empty()))
    throw Failure("--dry-run, --out, --force and --container go with --fix");
  if (IsFolder(a.Path)) {
    if (fix) throw Failure("--fix mends one level at a time, not a folder");
    return LintFolder(a);
  }
  const json problems = fix ? FixedProblems(a, w) : ProblemsOf(ReadOrFail(a.Path));
  if (a.Json) {
    std::printf("%s\n", problems.dump(2).c_str());
  } else {
    // The place is put together from the parts that are known: moveable 3, animation 5, cue 2
    // gives "moveable 3 animation 5 cue 2: ...". An animation of 0 is left out, and a command is
    // named only when there is no cue.
    for (const json& p : problems)
      if (p["moveable"].is_null())
        std::printf("level: %s\n", p["problem"].get<std::string>().c_str());
      else
        std::printf("moveable %u%s%s: %s\n", p["moveable"].get<uint32_t>(),
                  p["animation"].get<int>() > 0 ? (" animation " + p["animation"].dump()).c_str() : "",
                  p["cue"].is_null() ? (p["command"].is_null() ? "" : (" command " + p["command"].dump()).c_str())
                                     : (" cue " + p["cue"].dump()).c_str(),
                  p["problem"].get<std::string>().c_str());
    std::printf("%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
  }
  // After --fix this counts the problems left, so a level that was mended but still has others
  // gives status 1.
  return problems.empty() ? 0 : 1;
}

}  // namespace

// Parsing only stores the chosen work in run; main calls it once the parse is over, so a failure
// while listing is reported with status 1 and not as a bad command line. The caller's run is
// captured by reference and must outlive the parse. Subcommand can give null, as when main builds
// just the subcommand named first, hence the test around each block.
void AddListingCommands(CLI::App& app, Runner& run) {
  struct Options {
    LevelArgs Level;
    WriteArgs Write;
    bool Fix = false;
    std::optional<uint32_t> Moveable;
    std::optional<int32_t> Animation;
  };
  // Shared by all the subcommands below and captured by value in their callbacks, which keeps it
  // alive after this function returns. Sharing the fields is possible because the app requires
  // exactly one subcommand per run.
  auto o = std::make_shared<Options>();

  if (CLI::App* info = Subcommand(app, "info", "The game, the container and the counts the editor works with")) {
    AddLevel(info, o->Level, true);
    info->callback([o, &run] { run = [o] { return Info(o->Level); }; });
  }

  if (CLI::App* moveables = Subcommand(app, "moveables", "Index, object ID, name, first animation and animation count")) {
    AddLevel(moveables, o->Level, true);
    moveables->callback([o, &run] { run = [o] { return Moveables(o->Level); }; });
  }

  if (CLI::App* cues = Subcommand(app, "cues", "The play-sound commands, moveable by moveable and animation by animation")) {
    AddLevel(cues, o->Level, true);
    // Left empty when the option is not given, which means no filter. A value the check refuses is
    // a parse error and ends with status 2; a number that is well formed but not in the level gets
    // through and is refused by RequireListed with status 1.
    cues->add_option("--moveable", o->Moveable, "Only this moveable, from 0")->check(WholeNumber(0, "moveables count from 0"));
    cues->add_option("--animation", o->Animation, "Only this animation of each moveable, from 1")
        ->check(WholeNumber(1, "animations count from 1"));
    cues->callback([o, &run] { run = [o] { return Cues(o->Level, o->Moveable, o->Animation); }; });
  }

  if (CLI::App* commands = Subcommand(app, "commands", "Every anim command of every kind (move origin, jump velocity, empty hands, kill, "
                                                         "sound, effect), moveable by moveable and animation by animation, in block order")) {
    AddLevel(commands, o->Level, true);
    commands->add_option("--moveable", o->Moveable, "Only this moveable, from 0")->check(WholeNumber(0, "moveables count from 0"));
    commands->add_option("--animation", o->Animation, "Only this animation of each moveable, from 1")
        ->check(WholeNumber(1, "animations count from 1"));
    commands->callback([o, &run] { run = [o] { return Commands(o->Level, o->Moveable, o->Animation); }; });
  }

  if (CLI::App* sounds = Subcommand(app, "sounds", "The sounds the level defines, their sample counts and how many cues play them")) {
    AddLevel(sounds, o->Level, true);
    sounds->callback([o, &run] { run = [o] { return Sounds(o->Level); }; });
  }

  if (CLI::App* lint = Subcommand(app, "lint", "The cues to look at: undefined sounds, frames outside their animation, damaged blocks. "
                                                "Exit status 1 when there are any")) {
    AddLevel(lint, o->Level, true);
    lint->add_flag("--fix", o->Fix, "Mend what can be mended (TR2, TR3: sample indices out of the order the game loads the bank in) "
                                     "and list the problems left");
    AddWrite(lint, o->Write);
    lint->callback([o, &run] { run = [o] { return Lint(o->Level, o->Fix, o->Write); }; });
  }
}

}  // namespace halvesk::cli
