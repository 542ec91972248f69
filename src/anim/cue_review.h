// The level's cues seen whole: the problems a modder should look at, the
// cues that play one sound, and one sound's cues made to play another. Both
// the window (its Uses and Problems lists, Edit, Retarget sound) and the
// command-line tool (lint, retarget) call these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anim/cue_list.h"
#include "level/level.h"

namespace halvesk {

struct CueProblem {
  uint32_t Moveable = 0;
  int32_t Animation = 0;          // from 1 within the moveable; 0 for the moveable as a whole
  std::optional<int32_t> Cue;     // from 1 within the animation's cues; none for the block as a whole
  std::string What;               // "sound 17 is not defined by the level (silent in game)"
  bool WholeLevel = false;        // of the level, not of a moveable (its sounds embedded for TRX)
  bool SampleOrder = false;       // the level's sample indices out of order: SortSampleIndices mends it
  std::optional<int32_t> Command = std::nullopt;  // another command (an effect), from 1 within the block
  friend bool operator==(const CueProblem&, const CueProblem&) = default;
};

// Moveable by moveable and animation by animation: an animation past the
// level's, a command index outside the stream, a last command running past
// its block, then each cue whose sound the level of game does not
// define, whose frame lies outside its animation or on its first frame
// (which the engines skip when the game's code starts the animation), then
// each effect command with such a frame, a number the game's table does not
// hold, or top bits the game ignores (TR2) or reads as part of the number
// (TR1).
std::vector<CueProblem> FindProblems(const TR2_Nivel& level, Game game);

// The level at a glance, as the window's status line shows it: its cues,
// those whose sound the level does not define, and its problems.
struct CueSummary {
  int Cues = 0;
  int Silent = 0;
  size_t Problems = 0;
};
CueSummary SummarizeCues(const TR2_Nivel& level, Game game);

// The cues that play sound, in the order ListCues gives.
std::vector<CueRow> CuesPlaying(const TR2_Nivel& level, int16_t sound, std::optional<uint32_t> moveable = {});

// The effect commands the game reads that run effect `number` (the low 14
// bits of their word), in the order ListCommands gives.
std::vector<CommandRow> CommandsRunning(const TR2_Nivel& level, int number, std::optional<uint32_t> moveable = {});

// How many cues of the level (or of one moveable) a retarget from `from` to
// `to` changes: none when they are the same sound.
int RetargetCount(const TR2_Nivel& level, int16_t from, int16_t to, std::optional<uint32_t> moveable = {});

// Makes every cue that plays `from` play `to`, its frame and condition kept;
// returns how many changed.
int RetargetSound(TR2_Nivel& level, int16_t from, int16_t to, std::optional<uint32_t> moveable = {});

}  // namespace halvesk
