// Command listings: the commands of animations as `halvesk-cli commands
// --json` prints them, read back and made the commands of a level. Each
// entry names its moveable and animation and its kind; the command itself
// is its "operands" (the stored words after the opcode) or, without them,
// its readable fields (frame, sound and condition, effect and foot, x/y/z,
// vertical/horizontal). Where both are given and disagree the operands
// win, and the reading says so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "anim/anim_commands.h"
#include "anim/cue_apply.h"

namespace halvesk {

struct WantedCommand {
  uint32_t Moveable = 0;
  int32_t Animation = 0;  // from 1 within the moveable
  AnimCommand Command;
};

struct CommandListing {
  std::vector<WantedCommand> Commands;
  // Each readable field that disagreed with its entry's operands:
  // "command 3: "frame" is 5, the operands say 6; the operands are kept".
  std::vector<std::string> Notes;
  // Every entry plays a sound: the listing means what a cue listing
  // means, the other commands of its animations staying as they are.
  bool SoundsOnly = false;
};

// Whether text is a command listing: an array whose entries carry "kind".
bool IsCommandListing(std::string_view text);

// Reads a command listing, checking every entry against the level of game
// before anything changes: known keys only, a known kind, moveables and
// animations that exist, operands that are the kind's count of signed
// 16-bit words; readable fields in their ranges (frames a command of the
// animation can name, sounds within the game's map, effect numbers 0 to
// 16383, words for the rest). Messages start with "command N:" for the
// N-th entry, from 1. Raises ECueListing.
CommandListing ParseCommandListing(std::string_view text, const TR2_Nivel& level, Game game);

// Makes the commands the game reads of each animation in wanted exactly
// those listed for it, in order; animations that already hold them are not
// touched. Returns how many changed. Raises ECueListing, leaving the level
// exactly as it was, when a block is damaged (its walk stops inside its
// declared commands) or cannot take the change.
int ApplyCommandListing(TR2_Nivel& level, const std::vector<WantedCommand>& wanted);

// The commands one animation (from 1 within its moveable) should hold.
struct AnimationCommands {
  uint32_t Moveable = 0;
  int32_t Animation = 0;
  std::vector<AnimCommand> Commands;
};
// ApplyCommandListing with each named animation's commands made exactly
// its set: an empty set leaves the animation without commands.
int ApplyAnimationCommands(TR2_Nivel& level, const std::vector<AnimationCommands>& sets);

// The cues of a listing whose entries all play sounds, for ApplyCueListing.
std::vector<WantedCue> CuesOfListing(const TR2_Nivel& level, const std::vector<WantedCommand>& wanted);

}  // namespace halvesk
