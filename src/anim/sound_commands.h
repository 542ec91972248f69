// The anim command stream as the editor reads and changes it.
//
// AnimCommands holds the command blocks of all animations one after the
// other: animation k owns the words from its AnimCommand up to the next
// animation's AnimCommand less 1 (the last animation up to the stream's end).
// A command is an opcode word and its operands; the play-sound command is
// 5, Frame, SoundWord, where SoundWord holds the SoundID in bits 0-12, the
// land flag 0x4000 and the water flag 0x8000.
//
// Positions and animation indices are 32-bit here, so streams longer than
// 32767 words and levels with more than 32767 animations list and edit like
// any other.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "level/level.h"

namespace halvesk {

constexpr uint16_t kSoundIdMask = 0x1FFF;
constexpr uint16_t kLandFlag = 0x4000;
constexpr uint16_t kWaterFlag = 0x8000;
constexpr int16_t kPlaySoundOpcode = 5;

struct SoundCommandEntry {
  int32_t Position = 0;  // the command's opcode word in AnimCommands
  int16_t SoundID = 0;   // SoundWord & 0x1FFF
  int16_t Frame = 0;     // absolute, as stored
  int16_t Land = 0;      // SoundWord & 0x4000
  int16_t Water = 0;     // SoundWord & 0x8000 (reads -32768)
  // Read from past the animation's declared commands (its NumAnimCommands):
  // words of a damaged block the game never reads as commands. Listed so
  // the user sees them, never edited.
  bool Damaged = false;

  friend bool operator==(const SoundCommandEntry&, const SoundCommandEntry&) = default;
};

struct EditorState {
  int32_t CurrentMoveable = 0;
  int32_t CurrentAnimation = 0;  // level-wide index in Animations
  int32_t FramesInAnimation = 0;
  int32_t NumSoundCommands = 0;
  std::vector<SoundCommandEntry> SoundCommands;  // row i of the command list
  std::array<int16_t, kSoundMapTR2Size> RowSoundIDs{};
  // False once an edit has moved words: the listed entries then no longer
  // name the right words, and the edits refuse them until the next collect.
  bool CommandsCurrent = false;
  int32_t CollectedAnimation = -1;  // the animation the entries were collected from
};

// The anim command stream and every block's fields as they stand: what a
// set of edits puts back when it fails part way, and what the edit history
// measures an edit against.
struct CommandStreamCopy {
  std::vector<int16_t> Words;
  uint32_t NumWords = 0;
  std::vector<std::pair<uint16_t, uint16_t>> Blocks;  // AnimCommand, NumAnimCommands of each animation

  static CommandStreamCopy Of(const TR2_Nivel& level);
  void PutBack(TR2_Nivel& level) const;
};

// Number of animations of moveable m: its run starts at its Animation and
// ends where the next moveable that has animations starts (0xFFFF = none).
// 0 or less means nothing to list (levels whose runs do not ascend give
// negative counts).
// Held to the animations the level has: a damaged order (a later
// moveable's Animation far past the level's animations) never counts
// animations that are not there; AnimationRunDamaged tells it.
int32_t AnimationCountOf(const TR2_Nivel& level, int32_t m);
bool AnimationRunDamaged(const TR2_Nivel& level, int32_t m);

// FrameEnd - FrameStart + 1 of the current animation (0 for none).
int32_t FrameCountOf(const TR2_Nivel& level, const EditorState& state);

// Words a command of this opcode occupies as the walk steps over it: 4 for
// opcode 1, 3 for 2 and 6, 1 for 3, 4 and 14-32, and 3 for every other
// opcode, which the walk lists as a play-sound command.
int CommandWords(int16_t opcode);
// The last word of animation c's block: the word before the next
// animation's AnimCommand, or the stream's last word for the last animation
// (below its AnimCommand when the blocks are out of order). c must be an
// animation of the level.
int64_t BlockEnd(const TR2_Nivel& level, int32_t c);

// One command of an animation's block as the walk meets it.
struct BlockCommand {
  int32_t Position = 0;  // its opcode word in AnimCommands
  int16_t Opcode = 0;
  bool Listed = false;   // read as a play-sound command (every opcode the walk does not step over)
  bool HasFrame = false;  // listed commands and opcode 6 name a frame
  int16_t Frame = 0;      // absolute, as stored
  int16_t Operand = 0;    // a listed command's sound word
  bool Damaged = false;   // past the block's declared NumAnimCommands commands
};

// Every command of animation c's block, in order, as CollectSoundCommands
// walks it (the listed ones are exactly what it lists).
std::vector<BlockCommand> WalkAnimationBlock(const TR2_Nivel& level, int32_t c);

// Whether that walk meets commands past the declared ones.
bool BlockRunsPastItsCommands(const TR2_Nivel& level, int32_t c);

// Whether the walks of animation a of here and animation b of there read the
// same: the same declared commands and frame range, and the same words
// wherever the walk may read them. Their commands are then the same, but
// for where they lie in the stream.
bool SameBlockReading(const TR2_Nivel& here, int32_t a, const TR2_Nivel& there, int32_t b);

// Walks the current animation's block and lists its play-sound commands in
// SoundCommands (every one of them), sets NumSoundCommands and returns it.
// Opcodes 1 (4 words), 2 and 6 (3), 3, 4 and 14-32 (1) are stepped over;
// every other opcode, 5 among them, is read as a three-word command and
// listed with its own position. The walk never reads past the stream.
// Commands met after the block's NumAnimCommands-th are marked Damaged:
// the game stops there, so what follows in the block is other data.
int32_t CollectSoundCommands(const TR2_Nivel& level, EditorState& state);

// Appends 5, frame, soundWord after the current animation's declared
// commands (the end of its block, unless the block runs on past them),
// moving every later word up by three. Returns false, changing nothing, when the
// level could not hold it (a later AnimCommand or the block's command count
// would pass 0xFFFF, or the blocks are out of order: the next block starts
// before this one, or a later one before the insertion point).
bool AddSoundCommand(TR2_Nivel& level, EditorState& state, int16_t soundWord, int16_t frame);

// The edits below act on row `row` of the latest CollectSoundCommands and
// return false, changing nothing, for a row that does not exist, a Damaged
// row, or entries that an add or delete has made stale.

// Writes soundWord into the command's second operand.
bool ReplaceSoundCommand(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord);

// Writes soundWord, then frame. The two stores are also available alone
// (StoreSoundWord, StoreFrame), for a caller that converts the frame between them.
bool UpdateSoundCommand(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord, int16_t frame);
bool StoreSoundWord(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord);
bool StoreFrame(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t frame);

// Removes the command from the current animation's block, moving every later
// block down by three words. Refused when a later block starts before the
// command's end (blocks out of order), which the move would corrupt.
bool DeleteSoundCommand(TR2_Nivel& level, EditorState& state, int32_t row);

}  // namespace halvesk
