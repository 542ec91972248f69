// compare and copy-cues: the levels of one game side by side.
//
// compare: one level's cues beside other levels of the same game, moveable
// by moveable (matched by object ID, whatever its index there) and
// animation by animation. Exit 0 when every compared animation has the
// same cues, 1 when some differ or cannot be compared as they are, as diff
// does; 2 for an error (a level that cannot be read, a moveable not found).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "anim/cue_compare.h"
#include "catalogue/command_text.h"
#include "model/game_carry.h"
#include "cli/command.h"

namespace halvesk::cli {
namespace {

using json = nlohmann::json;

// Folds one byte at a time through the C locale. MoveableNamed puts both the caption and the typed
// text through it, so names match whatever their case.
std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char holds for bytes above 127 where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The moveable the command line names in level: its index (from 0) or its
// name; a name that matches more than one is refused with the candidates.
uint32_t MoveableNamed(const TR2_Nivel& level, const Mov_Descrip& names, const std::string& text) {
  // The smaller of the header's count and the number of entries held, so every index below count
  // can be looked up in Moveables.
  const uint32_t count = std::min<uint32_t>(level.NumMoveables, static_cast<uint32_t>(level.Moveables.size()));
  // Text made wholly of digits is taken as an index and not tried as a name; "-1" or "3a" goes on
  // to the name search. The empty check matters because all_of is true for empty text, which
  // std::stoul would then reject.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const unsigned long index = std::stoul(text);
    // Checked at full width, before the narrowing below, so a large number cannot wrap round to a
    // valid index. With 40 moveables, 39 is the last one accepted.
    if (index >= count) throw Failure("no moveable " + text + " (the level has " + std::to_string(count) + ")");
    return static_cast<uint32_t>(index);
  }
  // An exact match lands in both lists, since a name also contains itself. Keeping them apart lets
  // "wolf" pick "Wolf" even when "Wolf Cub" is in the level too.
  std::vector<uint32_t> exact, partial;
  for (uint32_t m = 0; m < count; ++m) {
    const std::string name = Lower(MoveableCaption(names, level.Moveables[m].ObjectID));
    if (name == Lower(text)) exact.push_back(m);
    if (name.find(Lower(text)) != std::string::npos) partial.push_back(m);
  }
  // Partial matches count only when no name matches in full. Two moveables with the same caption
  // remain ambiguous even when it is typed exactly.
  const std::vector<uint32_t>& found = exact.empty() ? partial : exact;
  if (found.size() == 1) return found[0];
  if (found.empty()) throw Failure("no moveable is named \"" + text + "\"");
  std::string candidates;
  // Each candidate is listed with its index, which can be given in place of the name to settle the
  // choice.
  for (const uint32_t m : found)
    candidates += (candidates.empty() ? "" : ", ") + std::to_string(m) + " (" + MoveableCaption(names, level.Moveables[m].ObjectID) + ")";
  throw Failure("\"" + text + "\" names more than one moveable: " + candidates);
}

// A missing cue becomes JSON null, so "here" and "there" are present in every difference even when
// the cue exists on one side alone.
json CueJson(const std::optional<CueRow>& c) {
  if (!c) return nullptr;
  return {{"frame", c->Frame}, {"sound", c->Sound}, {"condition", ConditionName(c->Where)}};
}

// Takes the cue itself, not an optional: callers test that the side exists before they ask for its
// text.
std::string CueText(const CueRow& c) {
  return "frame " + std::to_string(c.Frame) + ", sound " + std::to_string(c.Sound) + ", " + ConditionName(c.Where);
}

// The rule for the command's kind decides the shape of the row: how many operands are listed and
// whether a frame belongs to it.
json CommandJsonOf(const std::optional<ShownCommand>& c) {
  if (!c) return nullptr;
  const CommandKindRule& rule = RuleOf(c->Stored.Kind);
  json operands = json::array();
  // Operands are given as stored, and just as many as the kind uses; any further slots of the
  // array are left out.
  for (int k = 0; k < rule.Operands; ++k) operands.push_back(c->Stored.Operands[static_cast<size_t>(k)]);
  // Index counts from 0 and is shown from 1, so the command at Index 2 is printed as command 3, as
  // in the text output.
  json row = {{"command", c->Index + 1}, {"kind", std::string(rule.Key)}, {"operands", std::move(operands)}};
  // For a kind without a frame the key is absent, not null.
  if (rule.Framed) row["frame"] = c->Frame;
  return row;
}

// An empty Moveable and an Animation of 0 both mean "every one". The option's check refuses
// numbers below 1, so 0 can only be the default.
struct Options {
  std::string Level;
  std::vector<std::string> Others;
  std::string Moveable;
  int32_t Animation = 0;
  std::string Catalogue;
  bool Json = false;
  bool AllCommands = false;
};

// Holds LEVEL throughout and reads the other levels one at a time. Text is printed as differences
// are found, while JSON is gathered and printed at the end: an error at the third level leaves the
// text of the first two already out, but no JSON at all.
int Compare(const Options& o) {
  const LevelFile here = ReadCuesOrFail(o.Level);
  const Mov_Descrip names = NamesFor(here, o.Catalogue);
  const TR2_Nivel& level = here.Level;
  std::vector<uint32_t> moveables;
  // A moveable asked for is kept even if it has no animations; when all are compared, those
  // without any are left out.
  if (!o.Moveable.empty()) {
    moveables.push_back(MoveableNamed(level, names, o.Moveable));
  } else {
    for (uint32_t m = 0; m < level.NumMoveables && m < level.Moveables.size(); ++m)
      if (AnimationCountOf(level, static_cast<int32_t>(m)) > 0) moveables.push_back(m);
  }
  // With a single moveable, an animation it lacks is an error. With several, the loop below skips
  // the moveables that are too short instead.
  if (o.Animation != 0 && moveables.size() == 1 && LevelAnimationOf(level, moveables[0], o.Animation) < 0)
    throw Failure("moveable " + std::to_string(moveables[0]) + " has no animation " + std::to_string(o.Animation));
  json all = json::array();
  bool differ = false;
  // Both name tables serve only the wording of commands, so a plain cue comparison neither loads
  // them nor warns about them.
  const SoundNames sounds = o.AllCommands ? SoundNamesOrNone() : SoundNames{};
  const EffectNames effects = o.AllCommands ? EffectNamesOrNone() : EffectNames{};
  const Game game = GameOfFile(here);
  for (const std::string& path : o.Others) {
    const LevelFile other = ReadCuesOrFail(path);
    if (GameOfFile(other) != GameOfFile(here))
      throw Failure(path + " is a TR" + std::to_string(GameNumber(other)) + " level, " + o.Level + " a TR" +
                    std::to_string(GameNumber(here)) + " one: their moveables and sounds are not the same");
    // Kept per level for the "same" line; differ gathers these flags over all levels for the exit
    // code.
    bool levelDiffers = false;
    for (const uint32_t m : moveables) {
      const std::string what = "moveable " + std::to_string(m) + " (" + MoveableCaption(names, level.Moveables[m].ObjectID) + ")";
      const int32_t count = AnimationCountOf(level, static_cast<int32_t>(m));
      // One animation asked of every moveable: those with fewer are passed over.
      if (o.Animation > count) continue;
      // An animation asked for makes both bounds equal, hence one pass: 3 runs 3 to 3. Without
      // one, a moveable with 5 animations runs 1 to 5.
      for (int32_t a = o.Animation ? o.Animation : 1; a <= (o.Animation ? o.Animation : count); ++a) {
        const AnimationComparison c = o.AllCommands ? CompareAnimationCommands(level, m, a, other.Level) : CompareAnimation(level, m, a, other.Level);
        // Every level has its own enemies: a moveable it lacks is told only
        // when it was asked for.
        if (c.Standing == AnimationStanding::MoveableAbsent && o.Moveable.empty()) break;
        if (c.Standing == AnimationStanding::Same) continue;
        // Set after the two tests above, so a moveable that is absent and was not asked for does
        // not make the level differ or change the exit code.
        levelDiffers = true;
        // Another animation count: the animations are not the same ones, so
        // the moveable is told once, with both counts.
        if (c.Standing == AnimationStanding::OtherAnimationCount && !o.Animation) {
          // "animation" is null because the entry stands for the whole moveable, and the break
          // below ends its loop after this one entry. When --animation is given this branch is
          // skipped and the standing is reported for that animation.
          all.push_back({{"level", path},
                         {"moveable", m},
                         {"object_id", level.Moveables[m].ObjectID},
                         {"other_moveable", c.OtherMoveable ? json(*c.OtherMoveable) : json(nullptr)},
                         {"animation", nullptr},
                         {"standing", StandingName(c.Standing)},
                         {"animations_here", c.AnimationsHere},
                         {"animations_there", c.AnimationsThere},
                         {"differences", json::array()}});
          if (!o.Json)
            std::printf("%s: %s: other animation count (%d here, %d there)\n", path.c_str(), what.c_str(), c.AnimationsHere,
                        c.AnimationsThere);
          break;
        }
        json entry = {{"level", path},
                      {"moveable", m},
                      {"object_id", level.Moveables[m].ObjectID},
                      {"other_moveable", c.OtherMoveable ? json(*c.OtherMoveable) : json(nullptr)},
                      {"animation", a},
                      {"standing", StandingName(c.Standing)},
                      {"differences", json::array()}};
        if (!o.Json) std::printf("%s: %s animation %d: %s\n", path.c_str(), what.c_str(), a, StandingName(c.Standing));
        // A difference may hold a cue on one side or on both. Both give "frame 5, ... -> frame 7,
        // ..."; one alone is printed without the arrow, the change's name telling which case it
        // is.
        for (const CueDifference& d : c.Differences) {
          entry["differences"].push_back({{"change", CueMismatchName(d.Change)}, {"here", CueJson(d.Here)}, {"there", CueJson(d.There)}});
          if (o.Json) continue;
          std::string line = std::string("  ") + CueMismatchName(d.Change) + ": ";
          if (d.Here) line += CueText(*d.Here);
          if (d.Here && d.There) line += " -> ";
          if (d.There) line += CueText(*d.There);
          std::printf("%s\n", line.c_str());
        }
        // A command in words, with its frame as its own level shows it.
        auto said = [&](const TR2_Nivel& l, uint32_t mov, const ShownCommand& sc) {
          // The moveable's animation a is turned into the level-wide index of the level passed in,
          // because the same animation can sit at another place in each level.
          return CommandText(l, game, LevelAnimationOf(l, mov, a), sc.Stored, sounds, effects);
        };
        for (const CommandDifference& d : c.CommandDifferences) {
          entry["differences"].push_back(
              {{"change", CommandMismatchName(d.Change)}, {"here", CommandJsonOf(d.Here)}, {"there", CommandJsonOf(d.There)}});
          if (o.Json) continue;
          std::string line = std::string("  ") + CommandMismatchName(d.Change) + ": ";
          if (d.Here) line += "command " + std::to_string(d.Here->Index + 1) + ", " + said(level, m, *d.Here);
          if (d.Here && d.There) line += " -> ";
          // OtherMoveable is dereferenced without a test: this relies on the comparison giving it
          // whenever a difference has a There side.
          if (d.There) line += "command " + std::to_string(d.There->Index + 1) + ", " + said(other.Level, *c.OtherMoveable, *d.There);
          std::printf("%s\n", line.c_str());
        }
        // entry is moved from here and must not be read afterwards.
        all.push_back(std::move(entry));
        // Without the moveable there is no animation to look at further.
        if (c.Standing == AnimationStanding::MoveableAbsent) break;
      }
    }
    // Also printed when the only things passed over were moveables this level lacks, or ones with
    // too few animations for --animation.
    if (!levelDiffers && !o.Json) std::printf("%s: same\n", path.c_str());
    differ = differ || levelDiffers;
  }
  if (o.Json) std::printf("%s\n", all.dump(2).c_str());
  return differ ? 1 : 0;
}

struct CopyOptions {
  std::string From;
  std::vector<std::string> To;
  std::string Moveable;
  int32_t Animation = 0;
  std::string Catalogue;
  bool AllowUndefined = false;
  bool WithSounds = false;
  bool DryRun = false;
  bool Container = false;
  bool AllCommands = false;
};

// copy-cues: the moveable's cues of FROM made those of every TO level that
// can take them, all TO files written or none. Exit 0 when written (or
// nothing needed writing), 1 when some level was refused (the others are
// still written), 2 on an error (every level put back as it was, or the
// error names the one that could not be and where its previous content is).
int CopyCues(const CopyOptions& o) {
  const LevelFile from = ReadOrFail(o.From);
  const Mov_Descrip names = NamesFor(from, o.Catalogue);
  const uint32_t m = MoveableNamed(from.Level, names, o.Moveable);
  if (o.Animation != 0 && LevelAnimationOf(from.Level, m, o.Animation) < 0)
    throw Failure("moveable " + std::to_string(m) + " has no animation " + std::to_string(o.Animation));
  // Reached with something to catch when no animation was asked for: a moveable without animations
  // has nothing to copy.
  if (AnimationCountOf(from.Level, static_cast<int32_t>(m)) <= 0)
    throw Failure("moveable " + std::to_string(m) + " has no animations");
  const std::optional<int32_t> animation = o.Animation ? std::optional<int32_t>(o.Animation) : std::nullopt;
  // Every target is read and planned before anything is reported or written, so a level that fails
  // to read here stops the command with all files untouched.
  std::vector<CarryTarget> targets;
  for (const std::string& path : o.To) {
    WarnOfInterruptedSaves(path);
    targets.push_back(ReadCarryTarget(path, from.Level, GameOfFile(from), m, animation, o.AllCommands));
  }
  bool refused = false;
  for (const CarryTarget& t : targets) {
    std::string line = t.Summary(o.WithSounds);
    const bool blocked = !t.Refused.empty() || !t.Plan.CanCarry();
    // Silence is a reason to refuse only for a level that could otherwise take the cues and would
    // really change; --allow-undefined lifts it.
    const bool silent = !blocked && t.Plan.ChangedAnimations() > 0 && t.Plan.LeavesSilent(o.WithSounds) && !o.AllowUndefined;
    // --with-sounds is suggested only when it was not given and at least one missing sound can be
    // brought; otherwise --allow-undefined is the one way named.
    if (silent)
      line = "not written: " + line +
             (!o.WithSounds && !t.Plan.BringableSounds.empty() ? " (--with-sounds brings them in; --allow-undefined copies the cues silent there)"
                                                               : " (--allow-undefined copies them, silent there)");

    // A refused level sets the exit code but does not stop the loop, so each target gets its line.
    refused = refused || blocked || silent;
    std::printf("%s: %s\n", t.Path.c_str(), line.c_str());
  }
  // Returns after all the reports, with the exit code the refusals call for, so a script can test
  // a copy beforehand.
  if (o.DryRun) {
    std::printf("dry run: nothing written\n");
    return refused ? 1 : 0;
  }
  // The refused levels are not singled out in the call. WriteCarry gets the same targets and flags
  // the loop above judged by, so both must agree on which levels are passed over. It returns
  // indices into targets.
  const std::vector<size_t> written = WriteCarry(from.Level, targets, o.AllowUndefined, o.Container, o.WithSounds);
  for (const size_t i : written) {
    // True only for a level that came compressed and was written without --container; one that was
    // plain already gets no remark.
    const bool plainNow = targets[i].File.Compressed && !o.Container;
    std::printf("written: %s%s\n", targets[i].Path.c_str(),
                plainNow ? " (plain; the level came in a ZLIB container, which --container keeps)" : "");
  }
  if (written.empty()) std::printf("nothing written\n");
  return refused ? 1 : 0;
}

// compare and copy-cues say "they differ" or "some level was refused" with
// 1, as diff does: an error says 2.
Runner ExitingTwoOnError(Runner body) {
  // body is captured by value because the returned Runner is called long after this function has
  // ended.
  return [body] {
    try {
      return body();
    } catch (const std::exception& e) {
      // Goes to standard error, so it does not mix with a listing or JSON on standard output.
      std::fprintf(stderr, "halvesk-cli: %s\n", e.what());
      return 2;
    }
  };
}

}  // namespace

void AddCompareCommand(CLI::App& app, Runner& run) {
  // Shared ownership, because CLI11 fills these fields during parsing, after this function has
  // returned. The callback's copy of the pointer keeps them alive until then and on into the run.
  auto o = std::make_shared<Options>();
  if (CLI::App* compare = Subcommand(app,
        "compare", "Compare a level's cues with other levels of its game, moveable by moveable (matched by object ID); "
                   "exit 0 when the same, 1 when they differ, 2 on an error")) {
    compare->add_option("LEVEL", o->Level, "The level compared from")->required();
    // Takes any number of levels, so LEVEL has to be declared first to receive the first
    // positional argument.
    compare->add_option("OTHER", o->Others, "The levels compared with it")->required();
    compare->add_option("--moveable", o->Moveable, "One moveable of LEVEL: its index (from 0) or its name (default: every one)");
    compare->add_option("--animation", o->Animation, "One animation of the moveable, from 1 (default: every one)")
        ->check(WholeNumber(1, "animations count from 1"));
    compare->add_option("--catalogue", o->Catalogue, "The moveable names (default: trresources.lst beside the tool)");
    compare->add_flag("--json", o->Json, "Print JSON for scripts");
    compare->add_flag("--all-commands", o->AllCommands, "Compare every command of the animations (moves, jumps, effects...), not only the cues");
    // The callback only stores the work in run; the comparison starts when the caller invokes it
    // after parsing. run is held by reference and must outlive the parse.
    compare->callback([o, &run] { run = ExitingTwoOnError([o] { return Compare(*o); }); });
  }

  auto c = std::make_shared<CopyOptions>();
  if (CLI::App* copy = Subcommand(app,
        "copy-cues", "Make a moveable's cues in other levels of the game those of FROM, all TO files written or none; "
                     "exit 0 when done, 1 when some level was refused, 2 on an error (every level as it was, unless the error names one "
                     "that could not be put back). A kill while the levels are put in place leaves a journal: the next run tells "
                     "of it, and put-back undoes it")) {
    copy->add_option("FROM", c->From, "The level whose cues are copied")->required();
    copy->add_option("TO", c->To, "The levels that take them")->required();
    // Required here, unlike in compare: a copy works on one moveable at a time, and an index
    // counts in FROM, not in the TO levels.
    copy->add_option("--moveable", c->Moveable, "The moveable of FROM: its index (from 0) or its name")->required();
    copy->add_option("--animation", c->Animation, "One animation of the moveable, from 1 (default: every one)")
        ->check(WholeNumber(1, "animations count from 1"));
    copy->add_option("--catalogue", c->Catalogue, "The moveable names (default: trresources.lst beside the tool)");
    copy->add_flag("--allow-undefined", c->AllowUndefined, "Copy cues whose sounds a level does not define (silent there)");
    copy->add_flag("--with-sounds", c->WithSounds,
                   "Bring the sounds of the copied cues that a level does not define from FROM, in the same write (TR1: with their "
                   "samples; TR2, TR3: the level's sample indices kept in the order the game loads them)");
    copy->add_flag("--dry-run", c->DryRun, "Tell what would change, write nothing");
    copy->add_flag("--all-commands", c->AllCommands, "Carry every command of the animations (moves, jumps, effects...), not only the cues");
    copy->add_flag("--container", c->Container, "Keep levels that came in a ZLIB container in one (default: written plain)");
    // Wrapped like compare, so that 1 keeps its meaning of "some level was refused" and a thrown
    // error gives 2.
    copy->callback([c, &run] { run = ExitingTwoOnError([c] { return CopyCues(*c); }); });
  }
}

}  // namespace halvesk::cli
