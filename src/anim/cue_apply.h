// Cue listings: the cues of animations written out as JSON (the form
// `halvesk-cli cues --json` prints, and the window's clipboard), read back
// and made the cues of a level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anim/cue_list.h"
#include "level/level.h"
#include "platform/errors.h"

namespace halvesk {

// A listing that cannot be applied; the message names the entry.
class ECueListing : public Exception {
public:
  using Exception::Exception;
};

struct WantedCue {
  uint32_t Moveable = 0;
  int32_t Animation = 0;  // from 1 within the moveable
  int16_t Frame = 0;      // shown, from 1
  int16_t Sound = 0;
  Condition Where = Condition::Both;
  uint32_t ObjectID = 0;  // the moveable's, in the level the cue is wanted in
};

// Reads a listing (an array of objects with moveable, animation, frame,
// sound and condition; level_animation, position and sound_name are
// ignored) and checks every entry against the level of game before
// anything is changed: each number an integer in range (frames
// kFirstCueFrame to kLastCueFrame, sounds within the game's sound map,
// moveables and animations that exist), conditions "both", "land" or
// "water", no other keys. A frame outside that range or a sound the level
// does not define is refused, unless the animation already has that very
// cue (same frame, sound and condition): what is in the level is never
// refused. Messages start with
// "cue N:" for the N-th entry, from 1.
std::vector<WantedCue> ParseCueListing(std::string_view text, const TR2_Nivel& level, Game game);

// Makes the cues of every animation named in wanted exactly those listed
// for it, in order; animations whose cues already match are not touched.
// Returns how many animations changed. Raises ECueListing when the level
// cannot take the change (an animation that does not exist, a frame its
// word cannot hold, blocks that would pass their 16-bit limit or are out
// of order); the level is then left exactly as it was.
int ApplyCueListing(TR2_Nivel& level, const std::vector<WantedCue>& wanted);

// The cues one animation (from 1 within its moveable) should hold, in order.
struct AnimationCues {
  uint32_t Moveable = 0;
  int32_t Animation = 0;
  std::vector<WantedCue> Cues;
};
// ApplyCueListing with each named animation's cues made exactly its set:
// an empty set leaves the animation without cues.
int ApplyAnimationCues(TR2_Nivel& level, const std::vector<AnimationCues>& sets);

// The listing of rows, as `halvesk-cli cues --json` prints it (and the
// window copies it to the clipboard): an array of objects with moveable,
// animation, level_animation, position, frame, sound and condition; with a
// game (1 to 3), "game": "TR1" and so on, since an ID is another sound in
// another game. With names, each entry also carries its sound's name as
// "sound_name" (empty for a sound without one); readers of listings ignore
// it.
struct SoundNames;
std::string CueListingText(const std::vector<CueRow>& rows, const SoundNames* names = nullptr, std::optional<Game> game = std::nullopt);

// A cue set to paste into an animation: the frame, sound and condition of
// each entry of a listing, in order, whichever moveable and animation it
// was listed under (those need only be numbers). Checked as
// ParseCueListing checks, but against the game rather than a level: frames
// kFirstCueFrame to kLastCueFrame, sounds within the game's sound map; a
// sound the level does not define is the caller's to ask about.
struct CueToPaste {
  int16_t Frame = 0;
  int16_t Sound = 0;
  Condition Where = Condition::Both;
};
std::vector<CueToPaste> ParseCuesToPaste(std::string_view text, Game game);

// The game a listing names (1 to 3), or 0 when it names none. Raises
// ECueListing for a listing that is no listing, or whose entries name
// different games.
int ListedGame(std::string_view text);

// When the listing names a game other than game: what to tell before
// anything changes, each of its sound IDs with the sound it is in either
// game. Empty when the games agree or the listing names none.
std::string GameDifference(std::string_view text, Game game, const SoundNames& names);

// What moveable m's animation a (from 1) should hold after a paste: its own
// cues followed by the pasted ones, or (replace) the pasted ones alone; for
// ApplyCueListing.
std::vector<WantedCue> PastedInto(const TR2_Nivel& level, uint32_t m, int32_t a, const std::vector<CueToPaste>& cues, bool replace);

}  // namespace halvesk
