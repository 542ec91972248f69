// One moveable's cues in two levels of a game, side by side: the moveable
// is the one with the same object ID in each (its index may differ), and an
// animation's cues are compared in their order, cue by cue. Levels whose
// moveable is absent, has another number of animations, or whose animation
// has another number of frames or a damaged block, are told as such: the
// cues of such an animation cannot be carried over as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "anim/anim_commands.h"
#include "anim/cue_list.h"
#include "level/level.h"

namespace halvesk {

// How a cue of the first level (the one compared from) stands in the other.
enum class CueMismatch {
  Missing,         // the first level has it, the other has no cue there
  Added,           // the other level has a cue the first has not
  OtherSound,      // the same place, another sound
  OtherFrame,      // the same sound, another frame
  OtherCondition,  // the same sound and frame, another condition
};
const char* CueMismatchName(CueMismatch change);

struct CueDifference {
  CueMismatch Change = CueMismatch::Missing;
  std::optional<CueRow> Here;   // the first level's cue, where it has one
  std::optional<CueRow> There;  // the other level's cue, where it has one
  friend bool operator==(const CueDifference&, const CueDifference&) = default;
};

// A command as two levels' blocks are compared: its place in its block
// (from 0), its frame as shown (from 1; 0 for a kind without one) and the
// command as stored.
struct ShownCommand {
  int32_t Index = 0;
  int16_t Frame = 0;
  AnimCommand Stored;
  friend bool operator==(const ShownCommand&, const ShownCommand&) = default;
};

enum class CommandMismatch { Missing, Added, Changed };
const char* CommandMismatchName(CommandMismatch change);

struct CommandDifference {
  CommandMismatch Change = CommandMismatch::Missing;
  std::optional<ShownCommand> Here, There;
  friend bool operator==(const CommandDifference&, const CommandDifference&) = default;
};

enum class AnimationStanding {
  Same,                 // the same cues
  Differs,              // other cues (Differences says how)
  MoveableAbsent,       // no moveable of that object ID in the other level
  AnimationAbsent,      // the other level's moveable has fewer animations
  OtherAnimationCount,  // its moveable has another number of animations
  OtherFrameCount,      // this animation has another number of frames there
  Damaged,              // the animation's command block is damaged in either level
};
const char* StandingName(AnimationStanding standing);

struct AnimationComparison {
  AnimationStanding Standing = AnimationStanding::Same;
  std::optional<uint32_t> OtherMoveable;  // the moveable's index in the other level
  int32_t AnimationsHere = 0, AnimationsThere = 0;
  std::vector<CueDifference> Differences;
  std::vector<CommandDifference> CommandDifferences;  // comparing every command
  // Cues can be carried from the first level to the other as they are.
  bool CanCarry() const { return Standing == AnimationStanding::Same || Standing == AnimationStanding::Differs; }
};

// The index of the moveable with objectID in level, if it has one.
std::optional<uint32_t> MoveableOfObject(const TR2_Nivel& level, uint32_t objectID);

// Animation `animation` (from 1) of moveable `moveable` (from 0) of `here`,
// against the moveable of the same object ID in `there`. Cues are paired
// in order: the longest run of equal cues stays paired, and between them a
// cue of each level at the same place differs in sound, frame or condition;
// what is left over is missing or added.
// Two blocks' cues paired: the longest common run of equal cues, and
// between two paired cues what is left of each, side by side. Memory grows
// with the blocks' length, not with their product.
std::vector<CueDifference> PairCues(const std::vector<CueRow>& a, const std::vector<CueRow>& b);

AnimationComparison CompareAnimation(const TR2_Nivel& here, uint32_t moveable, int32_t animation, const TR2_Nivel& there);

// The same over every command the game reads, of every kind, paired as the
// cues are (a command is the same when its kind, its frame as shown and its
// other words are): CommandDifferences in place of Differences.
std::vector<CommandDifference> PairCommands(const std::vector<ShownCommand>& a, const std::vector<ShownCommand>& b);
AnimationComparison CompareAnimationCommands(const TR2_Nivel& here, uint32_t moveable, int32_t animation, const TR2_Nivel& there);

}  // namespace halvesk
