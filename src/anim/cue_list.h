// The play-sound commands of a level as both front ends show them: moveables
// counted from 0, animations from 1 within their moveable, frames from 1
// within their animation, and the land/water condition by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anim/anim_commands.h"
#include "anim/sound_commands.h"

namespace halvesk {

// Where a cue plays. A word with both flags plays "water", as the window's
// boxes end up for it; "both" means no flag.
enum class Condition { Both, Land, Water };
const char* ConditionName(Condition c);
std::optional<Condition> ConditionFromName(std::string_view name);
Condition ConditionOf(const SoundCommandEntry& e);
uint16_t FlagOf(Condition c);

// A stored frame as shown, counted from 1 within the animation, in 16-bit
// arithmetic (a frame before the animation's start shows 0 or less), and
// back: the frame to store for a typed one (only its low 16 bits count).
int16_t ShownFrame(const TR2_Nivel& level, int32_t animation, int16_t frame);
int16_t StoredFrame(const TR2_Nivel& level, int32_t animation, int typed);
// True when a typed frame from 1 up, also one past the animation's end, is
// stored as that very frame: its word does not wrap to a negative number.
bool FrameStorable(const TR2_Nivel& level, int32_t animation, int64_t typed);
// The last frame FrameStorable takes in the animation (kLastCueFrame, less
// what its FrameStart takes up); below kFirstCueFrame when it takes none.
int LastStorableFrame(const TR2_Nivel& level, int32_t animation);

// A command row as the window lists it: "Sound # 12 Frame: 3", and
// " (damaged)" after a row read from past the block's declared commands.
std::string CommandRowCaption(const TR2_Nivel& level, int32_t animation, const SoundCommandEntry& entry);

// The sounds the collected animation's cues play as its frame `frame` (from
// 1) is reached where Lara is (Land or Water): the cues of that condition
// and those without one, in row order.
std::vector<int16_t> SoundsAtFrame(const TR2_Nivel& level, const EditorState& state, int frame, Condition where);

// Points state at moveable m's animation `animation` (from 1) and collects
// its commands; false, changing nothing, when the level has no such moveable
// or animation.
bool SelectAnimation(const TR2_Nivel& level, EditorState& state, uint32_t moveable, int32_t animation);
// The level-wide index of moveable m's animation `animation` (from 1), or
// -1 when the level has no such moveable or animation.
int32_t LevelAnimationOf(const TR2_Nivel& level, uint32_t moveable, int32_t animation);

// The sound details entry soundId plays through in a level of game,
// or -1 when the level does not define the sound (no sound would play).
int32_t SoundDetailsIndex(const TR2_Nivel& level, Game game, int16_t soundId);

// How many SoundIDs a game's sound map has (256 for TR1, 370 for TR2 and
// TR3), and whether id is one of them.
int SoundIdCount(Game game);
bool SoundIdInRange(Game game, int64_t id);
// The same for a cue of level: the game's sound map, or for a level whose
// sounds are embedded for TRX (which takes any ID) every ID a cue's word
// holds (0 to kSoundIdMask).
int SoundIdCount(const TR2_Nivel& level, Game game);
bool SoundIdInRange(const TR2_Nivel& level, Game game, int64_t id);
// The one rule for a sound the level defines, for every listing, count and
// check, as the engine that plays it sees it: its map entry leads to a
// sound details entry (SoundDetailsIndex), or the level's embedded data
// defines it (which wins where both do).
bool SoundDefined(const TR2_Nivel& level, Game game, int64_t id);
// Whether the classic tables define it (whatever the embedded data says).
bool ClassicSoundDefined(const TR2_Nivel& level, Game game, int64_t id);
// The SoundIDs the level defines, in order.
std::vector<int16_t> DefinedSounds(const TR2_Nivel& level, Game game);
// The lowest SoundID the level does not define; nothing when it defines
// every ID of its game's sound map.
std::optional<int16_t> FirstUndefinedSound(const TR2_Nivel& level, Game game);
// How many samples a sound details entry plays from (bits 2-7 of its
// characteristics: one of them is chosen each time it plays).
int SampleCountOf(const TR2_SoundDetails& details);
// Each sound the level defines, in order, with its sample count and how
// many cues play it.
struct LevelSound {
  int16_t Sound = 0;
  int Samples = 0;
  int Cues = 0;
};
std::vector<LevelSound> LevelSounds(const TR2_Nivel& level, Game game);

// TR2 and TR3 load the bank in one pass, taking the samples whose numbers
// the level's sample indices list: those must ascend, each once, for the
// game to load what the level asks. Why a level's do not (the first index
// out of order), or nothing when they ascend (or the level holds its own
// samples, TR1).
std::optional<std::string> SampleOrderProblem(const TR2_Nivel& level, Game game);

// The frames a cue can be given, counted from 1 within its animation: what
// a 16-bit frame word holds without wrapping.
constexpr int kFirstCueFrame = 1;
constexpr int kLastCueFrame = 32767;
inline bool CueFrameInRange(int64_t frame) { return frame >= kFirstCueFrame && frame <= kLastCueFrame; }

struct CueRow {
  uint32_t Moveable = 0;
  int32_t Animation = 0;       // from 1 within the moveable
  int32_t LevelAnimation = 0;  // index in the level's Animations
  int32_t Position = 0;        // the command's opcode word in AnimCommands
  int16_t Frame = 0;           // shown, from 1
  int16_t Sound = 0;
  Condition Where = Condition::Both;
  // The moveable's object ID, as the games key moveables: the same object
  // in another level of the game may stand at another index.
  uint32_t ObjectID = 0;
  friend bool operator==(const CueRow&, const CueRow&) = default;
};

// The cue a play-sound command of moveable m's animation (from 1; the
// level's levelAnimation) stands for, as the listings give it.
CueRow CueRowOf(const TR2_Nivel& level, int32_t levelAnimation, uint32_t m, int32_t animation, const SoundCommandEntry& e);

// Every cue of the level, moveable by moveable and animation by animation,
// optionally of one moveable and/or one animation number. Rows read from
// past a block's declared commands (Damaged) are no cues and are left out.
std::vector<CueRow> ListCues(const TR2_Nivel& level, std::optional<uint32_t> moveable = {},
                             std::optional<int32_t> animation = {});

// Any command of an animation's block, as the `commands` listing gives it:
// where it stands (moveable from 0, animation from 1 within it, its place
// in the block from 0) and the command as read.
struct CommandRow {
  uint32_t Moveable = 0;
  int32_t Animation = 0;       // from 1 within the moveable
  int32_t LevelAnimation = 0;  // index in the level's Animations
  int32_t Index = 0;           // its place in the block's walk, from 0
  ReadCommand Read;
};
// Every command the game reads, of every kind, moveable by moveable,
// animation by animation and in block order; optionally of one moveable
// and/or one animation number. Commands read from past a block's declared
// ones are other data and are left out.
std::vector<CommandRow> ListCommands(const TR2_Nivel& level, std::optional<uint32_t> moveable = {}, std::optional<int32_t> animation = {});
// The land/water condition a play-sound word's flags give, as ConditionOf
// gives a cue's.
Condition ConditionOfWord(int16_t word);

}  // namespace halvesk
