/*
 * Adds, replaces, updates and deletes single sound cues in a level's animation command blocks.
 * Each edit first checks its address, sound or frame as far as it uses them, then builds the
 * stored words and hands them to the block functions. The overloads taking an EditorState turn its
 * current animation or a row into an address and pass it on to the plain ones.
 */
#include "anim/cue_edit.h"

namespace halvesk {
namespace {

// The cue at an address, when it is one an edit may touch.
std::optional<SoundCommandEntry> EditableCue(const TR2_Nivel& level, CommandAddress at) {
  // Only sound commands are searched, so the index of another kind of command finds nothing, and a
  // damaged cue is refused like a missing one.
  for (const SoundCommandEntry& e : SoundCommandsOf(level, at.LevelAnimation))
    if (e.Index == at.Index) return e.Damaged ? std::nullopt : std::optional(e);
  return std::nullopt;
}

// The flag bits of the cue's word, as stored (also both at once).
uint16_t FlagsOf(const SoundCommandEntry& cue) {
  return static_cast<uint16_t>(static_cast<uint16_t>(cue.Land) | static_cast<uint16_t>(cue.Water));
}

// The flags are joined by OR, which clears nothing: sound must be a bare ID without flag bits.
int16_t Word(int16_t sound, uint16_t flags) { return static_cast<int16_t>(static_cast<uint16_t>(sound) | flags); }

}  // namespace

FrameFit CheckCueFrame(const TR2_Nivel& level, int32_t levelAnimation, int64_t shown) {
  // Storability comes first, so a frame that is both past the end and unstorable is refused. In a
  // 30-frame animation, 30 is Inside and 31, if storable, is PastEnd.
  if (!FrameStorable(level, levelAnimation, shown)) return FrameFit::Unstorable;
  return shown > FrameCountOf(level, levelAnimation) ? FrameFit::PastEnd : FrameFit::Inside;
}

FrameFit CheckCueFrame(const TR2_Nivel& level, const EditorState& state, int64_t shown) {
  return CheckCueFrame(level, state.CurrentAnimation, shown);
}

int16_t CueWord(int16_t sound, Condition where) { return Word(sound, FlagOf(where)); }

// Refuses only Unstorable frames; one past the end is added, and any warning is left to the
// caller.
bool AddCue(TR2_Nivel& level, Game game, int32_t levelAnimation, int shownFrame, int16_t sound, Condition where) {
  if (!ValidAnimation(level, levelAnimation) || !SoundIdInRange(level, game, sound) ||
      CheckCueFrame(level, levelAnimation, shownFrame) == FrameFit::Unstorable)
    return false;
  // Indexes count from 0, so the number of declared commands read is the place just after the
  // last: with three, the new cue goes in at 3.
  const auto end = static_cast<int32_t>(WalkBlock(level, levelAnimation).DeclaredRead());
  return InsertCommand(level, levelAnimation, end,
                       AnimCommand::Sound(StoredFrame(level, levelAnimation, shownFrame), CueWord(sound, where)));
}

bool ReplaceCue(TR2_Nivel& level, Game game, CommandAddress at, int16_t sound, std::optional<Condition> where) {
  const std::optional<SoundCommandEntry> cue = EditableCue(level, at);
  if (!cue || !SoundIdInRange(level, game, sound)) return false;
  // Without a condition the stored flag bits are reused, which also keeps a cue that has both set.
  return StoreSoundWord(level, at, Word(sound, where ? FlagOf(*where) : FlagsOf(*cue)));
}

// Needs no Game, since the sound ID is taken from the cue itself and not checked again.
bool UpdateCue(TR2_Nivel& level, CommandAddress at, int shownFrame, std::optional<Condition> where) {
  const std::optional<SoundCommandEntry> cue = EditableCue(level, at);
  if (!cue || CheckCueFrame(level, at.LevelAnimation, shownFrame) == FrameFit::Unstorable) return false;
  return StoreSoundWord(level, at, Word(cue->SoundID, where ? FlagOf(*where) : FlagsOf(*cue))) &&
         StoreFrame(level, at, StoredFrame(level, at.LevelAnimation, shownFrame));
}

bool DeleteCue(TR2_Nivel& level, CommandAddress at) { return EditableCue(level, at) && DeleteSoundCommand(level, at); }

bool AddCue(TR2_Nivel& level, EditorState& state, Game game, int shownFrame, int16_t sound, Condition where) {
  if (!AddCue(level, game, state.CurrentAnimation, shownFrame, sound, where)) return false;
  // The block now has a command the collected rows do not know of. A failed add returns earlier
  // and leaves the flag alone.
  state.CommandsCurrent = false;
  return true;
}

// The state is const: replacing a cue's word leaves CommandsCurrent as it was, unlike adding one.
bool ReplaceCue(TR2_Nivel& level, const EditorState& state, Game game, int32_t row, int16_t sound,
                std::optional<Condition> where) {
  const std::optional<CommandAddress> at = RowAddress(level, state, row);
  return at && ReplaceCue(level, game, *at, sound, where);
}

bool UpdateCue(TR2_Nivel& level, const EditorState& state, int32_t row, int shownFrame, std::optional<Condition> where) {
  const std::optional<CommandAddress> at = RowAddress(level, state, row);
  // A row without an address stops here, before the level is touched.
  return at && UpdateCue(level, *at, shownFrame, where);
}

}  // namespace halvesk
