#include "anim/cue_edit.h"

namespace halvesk {
namespace {

// The cue at row, when it is one an edit may touch.
const SoundCommandEntry* EditableCue(const EditorState& state, int32_t row) {
  if (row < 0 || row >= state.NumSoundCommands || static_cast<size_t>(row) >= state.SoundCommands.size()) return nullptr;
  const SoundCommandEntry& cue = state.SoundCommands[static_cast<size_t>(row)];
  return cue.Damaged ? nullptr : &cue;
}

// The flag bits of the cue's word, as stored (also both at once).
uint16_t FlagsOf(const SoundCommandEntry& cue) {
  return static_cast<uint16_t>(static_cast<uint16_t>(cue.Land) | static_cast<uint16_t>(cue.Water));
}

int16_t Word(int16_t sound, uint16_t flags) { return static_cast<int16_t>(static_cast<uint16_t>(sound) | flags); }

}  // namespace

FrameFit CheckCueFrame(const TR2_Nivel& level, const EditorState& state, int64_t shown) {
  if (!FrameStorable(level, state.CurrentAnimation, shown)) return FrameFit::Unstorable;
  return shown > state.FramesInAnimation ? FrameFit::PastEnd : FrameFit::Inside;
}

int16_t CueWord(int16_t sound, Condition where) { return Word(sound, FlagOf(where)); }

bool AddCue(TR2_Nivel& level, EditorState& state, Game game, int shownFrame, int16_t sound, Condition where) {
  if (!SoundIdInRange(level, game, sound) || CheckCueFrame(level, state, shownFrame) == FrameFit::Unstorable) return false;
  return AddSoundCommand(level, state, CueWord(sound, where), StoredFrame(level, state.CurrentAnimation, shownFrame));
}

bool ReplaceCue(TR2_Nivel& level, const EditorState& state, Game game, int32_t row, int16_t sound,
                std::optional<Condition> where) {
  const SoundCommandEntry* cue = EditableCue(state, row);
  if (!cue || !SoundIdInRange(level, game, sound)) return false;
  return ReplaceSoundCommand(level, state, row, Word(sound, where ? FlagOf(*where) : FlagsOf(*cue)));
}

bool UpdateCue(TR2_Nivel& level, const EditorState& state, int32_t row, int shownFrame, std::optional<Condition> where) {
  const SoundCommandEntry* cue = EditableCue(state, row);
  if (!cue || CheckCueFrame(level, state, shownFrame) == FrameFit::Unstorable) return false;
  return UpdateSoundCommand(level, state, row, Word(cue->SoundID, where ? FlagOf(*where) : FlagsOf(*cue)),
                            StoredFrame(level, state.CurrentAnimation, shownFrame));
}

}  // namespace halvesk
