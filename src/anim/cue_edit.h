// The cue edits as both front ends name them: an animation, a cue by its
// address (or by its row in an EditorState), a frame as shown (from 1 within the
// animation), a sound ID and a condition. The core builds the sound word
// and the stored frame; the window and the tool build neither.
//
// One rule each: a frame is storable when FrameStorable takes it (its word
// does not wrap), and lies past the end when the animation never reaches it
// (stored all the same: a placeholder for an animation to be lengthened);
// a sound is one of the game's when SoundIdInRange takes it; the block end
// is the sound commands' own (AddSoundCommand).
#pragma once

#include <cstdint>
#include <optional>

#include "anim/cue_list.h"

namespace halvesk {

// How a typed frame fits the chosen animation.
enum class FrameFit {
  Inside,      // a frame the animation plays
  PastEnd,     // storable, but the game never reaches it: ask or warn first
  Unstorable,  // below 1, or its stored word would wrap: refused
};
FrameFit CheckCueFrame(const TR2_Nivel& level, int32_t levelAnimation, int64_t shown);
FrameFit CheckCueFrame(const TR2_Nivel& level, const EditorState& state, int64_t shown);

// The sound word of a cue: its sound and its condition's flag.
int16_t CueWord(int16_t sound, Condition where);

// The edits. Each returns false, changing nothing, for a frame CheckCueFrame
// finds Unstorable, a sound outside the game's map, an address that names
// no cue (missing, damaged, another kind of command), or a block that
// cannot take the change. A condition left out keeps the cue's flags as
// they are. An added cue goes after the animation's declared commands.
bool AddCue(TR2_Nivel& level, Game game, int32_t levelAnimation, int shownFrame, int16_t sound, Condition where);
bool ReplaceCue(TR2_Nivel& level, Game game, CommandAddress cue, int16_t sound, std::optional<Condition> where);
bool UpdateCue(TR2_Nivel& level, CommandAddress cue, int shownFrame, std::optional<Condition> where);
bool DeleteCue(TR2_Nivel& level, CommandAddress cue);

// The same by row of an EditorState's latest collect (a row that is stale
// or damaged is no cue).
bool AddCue(TR2_Nivel& level, EditorState& state, Game game, int shownFrame, int16_t sound, Condition where);
bool ReplaceCue(TR2_Nivel& level, const EditorState& state, Game game, int32_t row, int16_t sound,
                std::optional<Condition> where);
bool UpdateCue(TR2_Nivel& level, const EditorState& state, int32_t row, int shownFrame, std::optional<Condition> where);

}  // namespace halvesk
