/*
 * Works out what copying one moveable's cues, or its commands of every kind, into another level
 * would change, then makes that change or tells it in one line. PlanCarry compares the animations
 * and fills a CarryPlan without touching either level. CarryCues takes that plan and reads the
 * source blocks again, so both levels must still be as they were when the plan was made.
 * CarrySummary needs only the plan. All of them count on Animations[i] being animation
 * FirstAnimation + i, and on a refusal ending the work early.
 */
#include "anim/cue_carry.h"

#include <algorithm>
#include <map>

#include "anim/command_apply.h"
#include "anim/cue_apply.h"
#include "anim/cue_list.h"
#include "anim/sound_commands.h"

namespace halvesk {

// Counts only Differs: animations that stand the same or were skipped stay in Animations but are
// not written.
int CarryPlan::ChangedAnimations() const {
  return static_cast<int>(std::count_if(Animations.begin(), Animations.end(), [](const AnimationComparison& c) {
    return c.Standing == AnimationStanding::Differs;
  }));
}

// Compares animation by animation, recording skips and the first refusal, and looks at sounds only
// once no refusal stands.
CarryPlan PlanCarry(const TR2_Nivel& from, Game game, const TR2_Nivel& to, uint32_t moveable, std::optional<int32_t> animation,
                    bool allCommands) {
  CarryPlan plan;
  plan.Moveable = moveable;
  plan.AllCommands = allCommands;
  // With no animation named, the range is 1 to this count; a count of 0 gives an empty plan that
  // is not refused. A named animation makes the range that one number, and the comparison throws
  // if the moveable lacks it.
  const int32_t count = AnimationCountOf(from, static_cast<int32_t>(moveable));
  plan.FirstAnimation = animation.value_or(1);
  const int32_t last = animation ? *animation : count;
  for (int32_t a = plan.FirstAnimation; a <= last; ++a) {
    AnimationComparison c = allCommands ? CompareAnimationCommands(from, moveable, a, to) : CompareAnimation(from, moveable, a, to);
    // Every animation at once needs the same animations on both sides.
    if (!animation && c.CanCarry() && c.AnimationsHere != c.AnimationsThere) c.Standing = AnimationStanding::OtherAnimationCount;
    // These three standings concern a single animation, so the others can still be carried. An
    // absent moveable or another animation count concerns the whole moveable and is refused below.
    const bool skippable = c.Standing == AnimationStanding::OtherFrameCount || c.Standing == AnimationStanding::Damaged ||
                           c.Standing == AnimationStanding::AnimationAbsent;
    // When one animation was asked for, nothing is skipped: the same standings refuse the plan.
    if (!animation && skippable) {
      plan.Skipped.push_back({a, c.Standing});
    } else if (!c.CanCarry() && !plan.Refusal) {
      // Only the first refusal is kept; the loop goes on, so later comparisons are still recorded.
      plan.Refusal = c.Standing;
      plan.RefusedAnimation = a;
    }
    const bool absent = c.Standing == AnimationStanding::MoveableAbsent;
    // Skipped and refused animations are pushed too. Leaving one out would shift the index from
    // which CarryCues and CarrySummary work out the animation's number.
    plan.Animations.push_back(std::move(c));
    if (absent) break;  // every other animation stands the same
  }
  // A refused plan leaves with both sound lists empty, as nothing would be carried in.
  if (plan.Refusal) return plan;
  for (const AnimationComparison& c : plan.Animations) {
    if (c.Standing != AnimationStanding::Differs) continue;
    // Adds a sound once however many cues play it: cues with undefined sounds 40, 12, 40 leave 40,
    // 12 here, and 12, 40 after the sort.
    const auto undefined = [&](int16_t sound) {
      if (!SoundDefined(to, game, sound) && std::find(plan.UndefinedSounds.begin(), plan.UndefinedSounds.end(), sound) == plan.UndefinedSounds.end())
        plan.UndefinedSounds.push_back(sound);
    };
    // Here is the source's cue. A cue only the other level has is going to be removed, so its
    // sound does not matter.
    for (const CueDifference& d : c.Differences)
      if (d.Here) undefined(d.Here->Sound);
    // For a sound command, operand 1 holds the sound ID together with the condition flags; the
    // mask leaves the ID alone.
    for (const CommandDifference& d : c.CommandDifferences)
      if (d.Here && d.Here->Stored.Kind == CommandKind::PlaySound)
        undefined(static_cast<int16_t>(static_cast<uint16_t>(d.Here->Stored.Operands[1]) & kSoundIdMask));
  }
  std::sort(plan.UndefinedSounds.begin(), plan.UndefinedSounds.end());
  // Filtered from the sorted list, so BringableSounds is an ascending subset of UndefinedSounds.
  for (const int16_t id : plan.UndefinedSounds)
    if (SoundDefined(from, game, id)) plan.BringableSounds.push_back(id);
  return plan;
}

int CarryCues(const TR2_Nivel& from, const CarryPlan& plan, TR2_Nivel& to) {
  // Checked before anything is built, so a refused plan never reaches the calls that write to the
  // level.
  if (plan.Refusal)
    throw ECueListing("animation " + std::to_string(plan.RefusedAnimation) + ": " + StandingName(*plan.Refusal));
  // Follows the way the plan was compared: its standings come from commands of every kind here,
  // and from cues alone below.
  if (plan.AllCommands) {
    // Each animation's commands the game reads, their frames as shown put
    // in the other level's frame numbers.
    std::vector<AnimationCommands> sets;
    for (size_t i = 0; i < plan.Animations.size(); ++i) {
      const AnimationComparison& c = plan.Animations[i];
      // Differs is set only after the other moveable was found, which is what makes reading
      // OtherMoveable below valid.
      if (c.Standing != AnimationStanding::Differs) continue;
      // With FirstAnimation 1, entry 2 is animation 3; with a single animation 5 planned, entry 0
      // is animation 5.
      const int32_t a = plan.FirstAnimation + static_cast<int32_t>(i);
      // The same animation of the moveable can have a different index in each level, so frames are
      // read against one and stored against the other.
      const int32_t here = LevelAnimationOf(from, plan.Moveable, a), there = LevelAnimationOf(to, *c.OtherMoveable, a);
      AnimationCommands set{*c.OtherMoveable, a, {}};
      const BlockWalk walk = WalkBlock(from, here);
      // Stops at the declared commands that could be read, the same bound the comparison used.
      for (size_t k = 0; k < walk.DeclaredRead(); ++k) {
        AnimCommand command = walk.Commands[k].Command;
        // Only the frame operand depends on the level; the other operands are copied as stored.
        if (command.Framed()) command.Operands[0] = StoredFrame(to, there, ShownFrame(from, here, command.Frame()));
        set.Commands.push_back(command);
      }
      sets.push_back(std::move(set));
    }
    return ApplyAnimationCommands(to, sets);
  }
  std::vector<AnimationCues> sets;
  for (size_t i = 0; i < plan.Animations.size(); ++i) {
    const AnimationComparison& c = plan.Animations[i];
    if (c.Standing != AnimationStanding::Differs) continue;
    const int32_t a = plan.FirstAnimation + static_cast<int32_t>(i);
    AnimationCues set{*c.OtherMoveable, a, {}};
    // Takes the source's whole cue list, not the differences, since the set stands for all the
    // cues the animation is to have. A source without cues still gives a set, with an empty list.
    for (const CueRow& row : ListCues(from, plan.Moveable, a))
      set.Cues.push_back({*c.OtherMoveable, a, row.Frame, row.Sound, row.Where, row.ObjectID});
    sets.push_back(std::move(set));
  }
  return ApplyAnimationCues(to, sets);
}

namespace {

// What carrying does to a cue of the other level, by how it differs.
const char* ChangeText(CueMismatch change) {
  // The comparison speaks from the source's side, so a cue missing from the other level is one
  // that carrying adds.
  switch (change) {
    case CueMismatch::Missing: return "added";
    case CueMismatch::Added: return "removed";
    case CueMismatch::OtherSound: return "sound changed";
    case CueMismatch::OtherFrame: return "frame changed";
    case CueMismatch::OtherCondition: return "condition changed";
  }
  return "";
}

const char* ChangeText(CommandMismatch change) {
  switch (change) {
    case CommandMismatch::Missing: return "added";
    case CommandMismatch::Added: return "removed";
    case CommandMismatch::Changed: return "changed";
  }
  return "";
}

// Most texts are worded to follow "animation N"; those for an absent moveable and another
// animation count are clauses of their own.
std::string StandingText(AnimationStanding s) {
  switch (s) {
    case AnimationStanding::MoveableAbsent: return "the moveable is not in this level";
    case AnimationStanding::AnimationAbsent: return "has no such animation here";
    case AnimationStanding::OtherAnimationCount: return "the moveable has another number of animations here";
    case AnimationStanding::OtherFrameCount: return "has another frame count";
    case AnimationStanding::Damaged: return "has a damaged command block";
    default: return StandingName(s);
  }
}

}  // namespace

std::string CarrySummary(const CarryPlan& plan, bool bringSounds) {
  if (plan.Refusal) {
    const AnimationStanding s = *plan.Refusal;
    // These two concern the moveable as a whole, so naming an animation would mislead.
    if (s == AnimationStanding::MoveableAbsent || s == AnimationStanding::OtherAnimationCount)
      return "not written: " + StandingText(s);
    return "not written: animation " + std::to_string(plan.RefusedAnimation) + " " + StandingText(s);
  }
  std::string out;
  for (size_t i = 0; i < plan.Animations.size(); ++i) {
    const AnimationComparison& c = plan.Animations[i];
    if (c.Standing != AnimationStanding::Differs) continue;
    if (!out.empty()) out += "; ";
    out += "animation " + std::to_string(plan.FirstAnimation + static_cast<int32_t>(i)) + ":";
    bool first = true;
    // The first count names the noun and later ones leave it out: 2 cues missing and 1 added give
    // " 2 cues added, 1 removed".
    const auto tell = [&](int n, const char* one, const char* many, const char* change) {
      out += (first ? " " : ", ") + std::to_string(n) + (first ? (n == 1 ? one : many) : " ") + change;
      first = false;
    };
    // The map keeps the enum's order, so the wording does not depend on the order of the
    // differences.
    std::map<CueMismatch, int> counts;
    for (const CueDifference& d : c.Differences) ++counts[d.Change];
    for (const auto& [change, n] : counts) tell(n, " cue ", " cues ", ChangeText(change));
    std::map<CommandMismatch, int> commands;
    for (const CommandDifference& d : c.CommandDifferences) ++commands[d.Change];
    for (const auto& [change, n] : commands) tell(n, " command ", " commands ", ChangeText(change));
  }
  std::string skipped;
  // Skips of 4 and 6 read "skipped: animation 4 has another frame count, animation 6 has a damaged
  // command block".
  for (const auto& [a, standing] : plan.Skipped)
    skipped += (skipped.empty() ? "skipped: animation " : ", animation ") + std::to_string(a) + " " + StandingText(standing);
  // Sounds need no mention here: they are gathered only from animations that differ, and each of
  // those has put text in out.
  if (out.empty()) return skipped.empty() ? "no change" : "no change; " + skipped;
  auto sounds = [&](const std::vector<int16_t>& ids, const char* what) {
    if (ids.empty()) return;
    out += ids.size() == 1 ? "; sound " : "; sounds ";
    for (size_t i = 0; i < ids.size(); ++i) out += (i ? ", " : "") + std::to_string(ids[i]);
    out += what;
  };
  std::vector<int16_t> brought, silent;
  // Splits each undefined sound one way or the other. With 12 and 20 undefined and 20 bringable,
  // bringing sounds gives "; sound 20 brought in; sound 12 undefined here"; otherwise both are
  // told as undefined.
  for (const int16_t id : plan.UndefinedSounds)
    (bringSounds && std::find(plan.BringableSounds.begin(), plan.BringableSounds.end(), id) != plan.BringableSounds.end() ? brought : silent)
        .push_back(id);
  sounds(brought, " brought in");
  sounds(silent, " undefined here");
  if (!skipped.empty()) out += "; " + skipped;
  return out;
}

}  // namespace halvesk
