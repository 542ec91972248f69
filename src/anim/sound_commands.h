// The anim command stream as the editor reads and changes it.
//
// AnimCommands holds the command blocks of all animations one after the
// other: animation k owns the words from its AnimCommand up to the next
// animation's AnimCommand less 1 (the last animation up to the stream's end).
// A command is an opcode word and its operands (anim_commands.h); the
// play-sound command is 5, Frame, SoundWord, where SoundWord holds the
// SoundID in bits 0-12, the land flag 0x4000 and the water flag 0x8000.
//
// Positions and animation indices are 32-bit here, so streams longer than
// 32767 words and levels with more than 32767 animations list and edit like
// any other.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "anim/anim_commands.h"
#include "level/level.h"

namespace halvesk {

constexpr uint16_t kSoundIdMask = 0x1FFF;
constexpr uint16_t kLandFlag = 0x4000;
constexpr uint16_t kWaterFlag = 0x8000;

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
  int32_t Index = 0;  // the command's place in its block's walk, from 0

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

  // Runs edit on level; should it raise, the stream is put back as it was
  // before the error goes on.
  template <class Edit>
  static auto AllOrNothing(TR2_Nivel& level, Edit&& edit) {
    const CommandStreamCopy before = Of(level);
    try {
      return edit();
    } catch (...) {
      before.PutBack(level);
      throw;
    }
  }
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

// FrameEnd - FrameStart + 1 of animation c, or of the current animation
// (0 for none).
int32_t FrameCountOf(const TR2_Nivel& level, int32_t c);
int32_t FrameCountOf(const TR2_Nivel& level, const EditorState& state);

// Whether animation c's block is damaged: its walk ends early or meets
// commands past the declared ones.
bool BlockRunsPastItsCommands(const TR2_Nivel& level, int32_t c);

// Whether the walks of animation a of here and animation b of there read the
// same: the same declared commands and frame range, and the same words
// wherever the walk may read them. Their commands are then the same, but
// for where they lie in the stream.
bool SameBlockReading(const TR2_Nivel& here, int32_t a, const TR2_Nivel& there, int32_t b);

// The play-sound commands of animation c's block, in block order, as the
// typed walk reads them (those past the declared commands marked Damaged).
std::vector<SoundCommandEntry> SoundCommandsOf(const TR2_Nivel& level, int32_t c);

// The address of cue `cue` (from 1) of animation c: its cue-th play-sound
// command the game reads; nothing when it has fewer.
std::optional<CommandAddress> CueAddress(const TR2_Nivel& level, int32_t c, int32_t cue);
// How many cues animation c has (play-sound commands the game reads).
int32_t CueCount(const TR2_Nivel& level, int32_t c);

// Walks the current animation's block and lists its play-sound commands in
// SoundCommands (every one of them), sets NumSoundCommands and returns it.
int32_t CollectSoundCommands(const TR2_Nivel& level, EditorState& state);

// The address of row `row` of the latest CollectSoundCommands, when the row
// may be edited: it exists, it is no Damaged row, and no add or delete has
// made the entries stale.
std::optional<CommandAddress> RowAddress(const TR2_Nivel& level, const EditorState& state, int32_t row);

// Appends 5, frame, soundWord after the current animation's declared
// commands (InsertCommand at their end), moving every later word up by
// three. Returns false, changing nothing, when the level could not hold it.
bool AddSoundCommand(TR2_Nivel& level, EditorState& state, int16_t soundWord, int16_t frame);

// The edits below act on row `row` of the latest CollectSoundCommands and
// return false, changing nothing, for a row RowAddress refuses.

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

// The same edits by address: the addressed command must be a play-sound
// command the game reads.
bool StoreSoundWord(TR2_Nivel& level, CommandAddress at, int16_t soundWord);
bool StoreFrame(TR2_Nivel& level, CommandAddress at, int16_t frame);
bool DeleteSoundCommand(TR2_Nivel& level, CommandAddress at);

}  // namespace halvesk
