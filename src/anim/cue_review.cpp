/*
 * Checks a level's cues and effect commands for problems, and finds or rewrites the cues of one
 * sound. FindProblems starts with the level as a whole, then goes down through moveables,
 * animations and commands, skipping the deeper checks where an animation or command index leads
 * outside the level. The searches filter the rows of ListCues and ListCommands, so they leave out
 * what was read past a block's declared commands. RetargetSound is the one function here that
 * changes the level, and RetargetCount tells beforehand how many cues match.
 */
#include "anim/cue_review.h"

#include "catalogue/effect_names.h"

#include <cstdio>

#include "level/game_rules.h"

#include "level/embedded_data.h"

#include "anim/cue_list.h"
#include "anim/sound_commands.h"

#include <algorithm>

namespace halvesk {

namespace {

// A frame (shown, from 1) the engine does not run a command at, or may skip.
std::optional<std::string> FrameProblem(int shown, int frames) {
  // Tested first, so a frame yields one problem at most. In an animation of 5 frames, 0 and 6 are
  // outside and 1 is the first-frame case. In an animation of a single frame, 1 is accepted, as
  // there is no later frame to move to.
  if (shown < 1 || shown > frames)
    return "frame " + std::to_string(shown) + " lies outside the animation's " + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
  if (shown == 1 && frames > 1)
    return std::string("it is on the animation's first frame, which the engines skip when the game's code starts the animation (a "
                       "death, a hit) instead of another animation leading into it: a frame later is always heard (TRX #4386)");
  return std::nullopt;
}

// What is wrong with an effect command's word in game: a number its table
// does not hold, top bits it ignores or reads as part of the number.
std::vector<std::string> EffectProblems(Game game, int16_t word) {
  // The top two bits (0xC000) and the number below them are judged apart, so one word can bring
  // two problems, except where the game reads the word whole.
  const GameRules& rules = RulesOf(game);
  const uint16_t w = static_cast<uint16_t>(word);
  const std::string table = std::string(rules.Name) + "'s table holds " + std::to_string(rules.EffectCount) + " (0 to " +
                            std::to_string(rules.EffectCount - 1) + ")";
  std::vector<std::string> found;
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(w & 0xC000));
  // Here the whole word is the number: 0x4003 is effect 16387, not 3. The early return keeps the
  // checks below from judging the low 14 bits as if they stood alone.
  if ((w & 0xC000) && rules.EffectBits == GameRules::EffectTopBits::ReadWhole) {
    found.push_back("its top bits (" + std::string(hex) + ") are read by " + std::string(rules.Name) + " as part of the effect's number, " +
                    std::to_string(w) + ", past its table of " + std::to_string(rules.EffectCount) + ": the game may crash");
    return found;
  }
  const int number = w & 0x3FFF;
  // The higher limit goes first. With a table of 50 and 4 effects of TRX's own, 54 and up are no
  // effect at all, 50 to 53 are TRX's, and 0 to 49 bring no problem.
  if (number >= rules.EffectCount + rules.TrxEffects)
    found.push_back("effect " + std::to_string(number) + " is no effect of " + std::string(rules.Name) + " (" + table +
                    "): the game runs whatever lies past its table and may crash");
  else if (number >= rules.EffectCount)
    found.push_back("effect " + std::to_string(number) + " is one of TRX's own: the original game's table holds " +
                    std::to_string(rules.EffectCount) + " (0 to " + std::to_string(rules.EffectCount - 1) + ")");
  if ((w & 0xC000) && rules.EffectBits == GameRules::EffectTopBits::Ignored)
    found.push_back("its top bits (" + std::string(hex) + ") mean nothing to " + std::string(rules.Name) +
                    ", which masks them off (TR3 reads them as a footprint's foot)");
  return found;
}

}  // namespace

std::vector<CueProblem> FindProblems(const TR2_Nivel& l, Game game) {
  std::vector<CueProblem> problems;
  // Files a problem of one moveable, with anim 0 for the moveable itself. Problems of the whole
  // level are pushed directly, because they need the WholeLevel flag that this leaves false.
  auto report = [&](uint32_t m, int32_t anim, std::optional<int32_t> cue, std::string what) {
    problems.push_back({m, anim, cue, std::move(what)});
  };
  // The level's embedded sounds first: damaged, or of a version the
  // engine's current builds ignore.
  if (l.Embedded && l.Embedded->Damaged())
    problems.push_back({0, 0, std::nullopt,
                        "the sounds embedded for TRX are damaged: " + l.Embedded->Damage +
                            "; the game may crash or ignore the embedded sounds",
                        true});
  else if (l.Embedded && !l.Embedded->Played())
    problems.push_back({0, 0, std::nullopt,
                        "the sounds embedded for TRX are " + l.Embedded->Name() + ", which current TRX builds ignore (they read version " +
                            std::to_string(kTrxjVersionPlayed) + " and later): the level plays its classic tables there",
                        true});
  // The sample indices out of the order the game loads the bank in.
  if (const std::optional<std::string> order = SampleOrderProblem(l, game)) problems.push_back({0, 0, std::nullopt, *order, true, true});
  // One state serves every animation: SelectAnimation refills it on each turn of the inner loop.
  EditorState state;
  for (uint32_t m = 0; m < l.NumMoveables; ++m) {
    const int32_t count = AnimationCountOf(l, static_cast<int32_t>(m));
    // A damaged run is reported but not skipped: the animations that count still covers are
    // checked below. With a count of 0 or less the loop does not run, and the message shows 0.
    if (AnimationRunDamaged(l, static_cast<int32_t>(m))) {
      if (l.Moveables[m].Animation > l.NumAnimations)
        report(m, 0, std::nullopt,
               "its animations are damaged: its first animation " + std::to_string(l.Moveables[m].Animation) +
                   " lies past the level's " + std::to_string(l.NumAnimations) + "; none are listed");
      else
        report(m, 0, std::nullopt,
               "its animations are damaged: the moveables' order gives it more than the level's " + std::to_string(l.NumAnimations) +
                   " animations hold; " + std::to_string(std::max(0, count)) + " are listed");
    }
    for (int32_t a1 = 1; a1 <= count; ++a1) {
      const int32_t li = a1 - 1 + l.Moveables[m].Animation;
      // Must come before Animations[li] is read. The report names the animation by its number
      // within the moveable, and the loop goes on to the next.
      if (li < 0 || static_cast<uint32_t>(li) >= l.NumAnimations) {
        report(m, a1, std::nullopt, "the animation lies past the level's " + std::to_string(l.NumAnimations) + " animations");
        continue;
      }
      const TR2_Animation& an = l.Animations[static_cast<size_t>(li)];
      // Without commands the command index is never followed, so it is not checked either.
      if (an.NumAnimCommands == 0) continue;
      const int64_t words = l.NumAnimCommandWords;
      // An index equal to the word count is already outside: in a stream of 200 words the last is
      // 199. The block is not walked in that case.
      if (an.AnimCommand >= words) {
        report(m, a1, std::nullopt,
               "its command index " + std::to_string(an.AnimCommand) + " lies outside the stream of " + std::to_string(words) + " words");
        continue;
      }
      const BlockWalk walk = WalkBlock(l, li);
      // An end one past BlockEnd is still accepted; only a walk going further is reported.
      if (walk.End > BlockEnd(l, li) + 1) report(m, a1, std::nullopt, "its last command runs past the end of its block");
      // A walk that stopped early does not end the checks: the commands read before the stop are
      // still examined below.
      if (walk.Stop == WalkStop::UnknownOpcode)
        report(m, a1, std::nullopt,
               "its block is damaged from word " + std::to_string(walk.StopPosition) + ": opcode " + std::to_string(walk.StopOpcode) +
                   " is no command of the game, and what follows is not read as commands");
      else if (walk.Stop == WalkStop::OperandsOutside)
        report(m, a1, std::nullopt,
               "its block is damaged from word " + std::to_string(walk.StopPosition) + ": the command there runs past the stream's end");
      // Gives the frame count and the cue rows for the checks that follow, so it has to run before
      // either is read from state.
      SelectAnimation(l, state, m, a1);
      const int32_t frames = state.FramesInAnimation;
      const auto damaged = std::count_if(state.SoundCommands.begin(), state.SoundCommands.end(),
                                         [](const SoundCommandEntry& e) { return e.Damaged; });
      if (damaged > 0)
        report(m, a1, std::nullopt,
               "its block runs on past its " + std::to_string(an.NumAnimCommands) + " declared command" +
                   (an.NumAnimCommands == 1 ? "" : "s") + ": " + std::to_string(damaged) + " row" + (damaged == 1 ? "" : "s") +
                   " read from there " + (damaged == 1 ? "is" : "are") + " other data, not cues (never edited)");
      // Cues are numbered by row, k + 1, and damaged rows keep their number: if row 2 is damaged,
      // the next cue is still reported as 3.
      for (int32_t k = 0; k < state.NumSoundCommands; ++k) {
        const SoundCommandEntry& e = state.SoundCommands[static_cast<size_t>(k)];
        if (e.Damaged) continue;
        // The sound and the frame are checked independently, so one cue can be reported twice.
        if (!SoundDefined(l, game, e.SoundID))
          report(m, a1, k + 1, "sound " + std::to_string(e.SoundID) + " is not defined by the level (silent in game)");
        const int16_t shown = ShownFrame(l, li, e.Frame);
        if (const std::optional<std::string> why = FrameProblem(shown, frames)) report(m, a1, k + 1, *why);
      }
      // The effects.
      for (size_t k = 0; k < walk.Commands.size(); ++k) {
        // Uses the walk made above, since state holds only sound commands. The number reported, k
        // + 1, counts commands of every kind in the block, unlike a cue's number, and therefore
        // goes into Command and not into Cue.
        const ReadCommand& c = walk.Commands[k];
        if (c.PastDeclared || c.Command.Kind != CommandKind::Effect) continue;
        auto tell = [&](std::string what) {
          problems.push_back({m, a1, std::nullopt, "effect command: " + std::move(what), false, false});
          problems.back().Command = static_cast<int32_t>(k) + 1;
        };
        if (const std::optional<std::string> why = FrameProblem(ShownFrame(l, li, c.Command.Frame()), frames)) tell(*why);
        // Operand 1 is the effect's word; the frame was checked just before through Frame().
        for (const std::string& why : EffectProblems(game, c.Command.Operands[1])) tell(why);
      }
    }
  }
  return problems;
}

CueSummary SummarizeCues(const TR2_Nivel& level, Game game) {
  CueSummary summary;
  // Silent cues are also among the problems: a single cue with an undefined sound and a frame
  // outside its animation gives Silent 1 and Problems 2.
  for (const CueRow& c : ListCues(level)) {
    ++summary.Cues;
    if (!SoundDefined(level, game, c.Sound)) ++summary.Silent;
  }
  summary.Problems = FindProblems(level, game).size();
  return summary;
}

std::vector<CueRow> CuesPlaying(const TR2_Nivel& level, int16_t sound, std::optional<uint32_t> moveable) {
  // Filtering the full listing keeps its order and its rule on damaged rows, so a row found here
  // equals the one ListCues gives.
  std::vector<CueRow> rows = ListCues(level, moveable);
  std::erase_if(rows, [&](const CueRow& r) { return r.Sound != sound; });
  return rows;
}

std::vector<CommandRow> CommandsRunning(const TR2_Nivel& level, int number, std::optional<uint32_t> moveable) {
  std::vector<CommandRow> found;
  // The kind is tested first because operand 1 is an effect's word only in an effect command. The
  // rows belong to this loop's own list, so they can be moved out.
  for (CommandRow& r : ListCommands(level, moveable))
    if (r.Read.Command.Kind == CommandKind::Effect && EffectNumberOf(r.Read.Command.Operands[1]) == number) found.push_back(std::move(r));
  return found;
}

int RetargetCount(const TR2_Nivel& level, int16_t from, int16_t to, std::optional<uint32_t> moveable) {
  // Uses the same conditions as RetargetSound, which however counts successful stores: its result
  // is lower if StoreSoundWord returns false for a cue.
  return from == to ? 0 : static_cast<int>(CuesPlaying(level, from, moveable).size());
}

int RetargetSound(TR2_Nivel& l, int16_t from, int16_t to, std::optional<uint32_t> moveable) {
  if (from == to) return 0;
  int changed = 0;
  for (uint32_t m = 0; m < l.NumMoveables; ++m) {
    if (moveable && m != *moveable) continue;
    const int32_t count = AnimationCountOf(l, static_cast<int32_t>(m));
    for (int32_t an = 1; an <= count; ++an) {
      const int32_t li = LevelAnimationOf(l, m, an);
      for (const SoundCommandEntry& e : SoundCommandsOf(l, li)) {
        // Damaged rows are other data that merely reads like a command, so writing to them would
        // corrupt it.
        if (e.Damaged || e.SoundID != from) continue;
        // The flags, and the bits between them and the ID, stay as they are.
        const auto old = static_cast<uint16_t>(l.AnimCommands[static_cast<size_t>(e.Position) + 2]);
        // Position is the opcode word and the sound word stands two after it, behind the frame.
        // Sound 5 with kWaterFlag, retargeted to 9, becomes 9 with kWaterFlag. The new ID is
        // combined in without masking, so it must lie in 0 to kSoundIdMask, or it would alter the
        // flag bits.
        if (StoreSoundWord(l, {li, e.Index}, static_cast<int16_t>((old & ~kSoundIdMask) | static_cast<uint16_t>(to)))) ++changed;
      }
    }
  }
  return changed;
}

}  // namespace halvesk
