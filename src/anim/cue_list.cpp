/*
 * Reads a level's play-sound commands into rows with 1-based numbers and works out which sounds
 * the level defines. ForEachAnimation drives both listings: it turns a moveable and its animation
 * number into a level-wide index, and ListCues and ListCommands build rows from the commands
 * there. ShownFrame and StoredFrame convert between the frame word in a command and the frame
 * within its animation. SoundDefined joins the classic lookup (sound map, then sound details) with
 * the embedded sounds. Apart from SelectAnimation, which fills the caller's EditorState, the
 * functions change nothing they are given.
 */
#include "anim/cue_list.h"

#include "level/game_rules.h"

#include "level/embedded_data.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace halvesk {

const char* ConditionName(Condition c) {
  switch (c) {
    case Condition::Land: return "land";
    case Condition::Water: return "water";
    case Condition::Both: break;
  }
  return "both";
}

// Matches exact lower-case names. An unknown name gives nothing instead of Both, so a caller can
// tell a mistyped condition from "both".
std::optional<Condition> ConditionFromName(std::string_view name) {
  if (name == "both") return Condition::Both;
  if (name == "land") return Condition::Land;
  if (name == "water") return Condition::Water;
  return std::nullopt;
}

// Water is tested before Land, which is what makes an entry with both flags count as water.
// ConditionOfWord tests in the same order and has to stay in step.
Condition ConditionOf(const SoundCommandEntry& e) {
  if (e.Water) return Condition::Water;
  if (e.Land) return Condition::Land;
  return Condition::Both;
}

// Not a full inverse of ConditionOfWord: a word with both flags reads as Water, and Water gives
// back kWaterFlag alone.
uint16_t FlagOf(Condition c) { return c == Condition::Land ? kLandFlag : c == Condition::Water ? kWaterFlag : 0; }

namespace {
// An animation outside the level counts as starting at frame 0, so the conversions below still
// give a number for it.
uint16_t FrameStartOf(const TR2_Nivel& level, int32_t animation) {
  if (animation < 0 || static_cast<size_t>(animation) >= level.Animations.size() ||
      static_cast<uint32_t>(animation) >= level.NumAnimations)
    return 0;
  return level.Animations[static_cast<size_t>(animation)].FrameStart;
}
}  // namespace

int16_t ShownFrame(const TR2_Nivel& level, int32_t animation, int16_t frame) {
  // With FrameStart 100, stored frame 102 shows as 3 and stored 99 as 0. The word is read as
  // unsigned because FrameStart may exceed 32767: with FrameStart 40000 the stored word -25536 is
  // 40000 and shows as 1.
  return static_cast<int16_t>(static_cast<uint16_t>(frame) - FrameStartOf(level, animation) + 1);
}

int16_t StoredFrame(const TR2_Nivel& level, int32_t animation, int typed) {
  // Undoes ShownFrame: frame 3 typed with FrameStart 100 stores 102.
  return static_cast<int16_t>(static_cast<uint16_t>(typed) + FrameStartOf(level, animation) - 1);
}

int LastStorableFrame(const TR2_Nivel& level, int32_t animation) {
  // With FrameStart 100 the limit is 32767 - 100 + 1 = 32668, which StoredFrame turns into exactly
  // 32767. With FrameStart 0 the sum gives 32768, so kLastCueFrame caps it. With FrameStart 40000
  // it is -7232 and no frame fits.
  return std::min(kLastCueFrame, INT16_MAX - FrameStartOf(level, animation) + 1);
}

bool FrameStorable(const TR2_Nivel& level, int32_t animation, int64_t typed) {
  return typed >= kFirstCueFrame && typed <= LastStorableFrame(level, animation);
}

int32_t LevelAnimationOf(const TR2_Nivel& level, uint32_t moveable, int32_t animation) {
  if (moveable >= level.NumMoveables || moveable >= level.Moveables.size()) return -1;
  const int32_t count = AnimationCountOf(level, static_cast<int32_t>(moveable));
  if (animation < 1 || animation > count) return -1;
  // Animation 1 is the moveable's first, hence the - 1: if its run starts at 50, animation 3 is
  // level animation 52.
  return animation - 1 + level.Moveables[moveable].Animation;
}

bool SelectAnimation(const TR2_Nivel& level, EditorState& state, uint32_t moveable, int32_t animation) {
  // Looked up before anything is written, so a failed call leaves state as it was. The two indices
  // are set ahead of FrameCountOf and CollectSoundCommands, which are told the animation only
  // through state.
  const int32_t li = LevelAnimationOf(level, moveable, animation);
  if (li < 0) return false;
  state.CurrentMoveable = static_cast<int32_t>(moveable);
  state.CurrentAnimation = li;
  state.FramesInAnimation = FrameCountOf(level, state);
  CollectSoundCommands(level, state);
  return true;
}

// Moveables[m] is read without a check, so m must be a valid moveable index.
CueRow CueRowOf(const TR2_Nivel& level, int32_t levelAnimation, uint32_t m, int32_t animation, const SoundCommandEntry& e) {
  return {m, animation, levelAnimation, e.Position, ShownFrame(level, levelAnimation, e.Frame), e.SoundID,
          ConditionOf(e), level.Moveables[m].ObjectID};
}

namespace {

// Each animation of the level, moveable by moveable (optionally of one
// moveable and/or one animation number): visit(m, a from 1, level animation).
template <class Visit>
void ForEachAnimation(const TR2_Nivel& level, std::optional<uint32_t> moveable, std::optional<int32_t> animation, Visit visit) {
  for (uint32_t m = 0; m < level.NumMoveables && m < level.Moveables.size(); ++m) {
    // The filters skip instead of jumping to an index, so a moveable or animation number the level
    // lacks gives no visits and an empty listing.
    if (moveable && m != *moveable) continue;
    const int32_t count = AnimationCountOf(level, static_cast<int32_t>(m));
    for (int32_t a = 1; a <= count; ++a)
      if (!animation || a == *animation) visit(m, a, LevelAnimationOf(level, m, a));
  }
}

}  // namespace

std::vector<CueRow> ListCues(const TR2_Nivel& level, std::optional<uint32_t> moveable, std::optional<int32_t> animation) {
  std::vector<CueRow> rows;
  ForEachAnimation(level, moveable, animation, [&](uint32_t m, int32_t a, int32_t li) {
    for (const SoundCommandEntry& e : SoundCommandsOf(level, li))
      if (!e.Damaged) rows.push_back(CueRowOf(level, li, m, a, e));  // damaged: not a cue the game reads
  });
  return rows;
}

std::vector<CommandRow> ListCommands(const TR2_Nivel& level, std::optional<uint32_t> moveable, std::optional<int32_t> animation) {
  std::vector<CommandRow> rows;
  ForEachAnimation(level, moveable, animation, [&](uint32_t m, int32_t a, int32_t li) {
    const BlockWalk walk = WalkBlock(level, li);
    // k also counts the commands left out, so Index stays the place in the walk.
    for (size_t k = 0; k < walk.Commands.size(); ++k)
      if (!walk.Commands[k].PastDeclared) rows.push_back({m, a, li, static_cast<int32_t>(k), walk.Commands[k]});
  });
  return rows;
}

Condition ConditionOfWord(int16_t word) {
  const uint16_t w = static_cast<uint16_t>(word);
  if (w & kWaterFlag) return Condition::Water;
  if (w & kLandFlag) return Condition::Land;
  return Condition::Both;
}

int32_t SoundDetailsIndex(const TR2_Nivel& level, Game game, int16_t soundId) {
  const std::span<const int16_t> map = SoundMapOf(level, game);
  const int d = soundId >= 0 && static_cast<size_t>(soundId) < map.size() ? map[static_cast<size_t>(soundId)] : -1;
  // The map's value is itself checked, against the declared count and the entries held: if the map
  // leads to entry 12 and there are 12 entries (0 to 11), the result is -1.
  if (d < 0 || static_cast<uint32_t>(d) >= level.NumSoundDetails || static_cast<size_t>(d) >= level.SoundDetails.size()) return -1;
  return d;
}

int SoundIdCount(Game game) { return RulesOf(game).SoundMapSize; }

bool SoundIdInRange(Game game, int64_t id) { return id >= 0 && id < SoundIdCount(game); }

int SoundIdCount(const TR2_Nivel& level, Game game) {
  return HasEmbeddedSounds(level) ? kSoundIdMask + 1 : SoundIdCount(game);
}

bool SoundIdInRange(const TR2_Nivel& level, Game game, int64_t id) { return id >= 0 && id < SoundIdCount(level, game); }

bool ClassicSoundDefined(const TR2_Nivel& level, Game game, int64_t id) {
  // The range check has to come before the cast: 65541 would narrow to 5 and pass for sound 5.
  return SoundIdInRange(game, id) && SoundDetailsIndex(level, game, static_cast<int16_t>(id)) >= 0;
}

bool SoundDefined(const TR2_Nivel& level, Game game, int64_t id) {
  return ClassicSoundDefined(level, game, id) || (id >= 0 && id <= INT16_MAX && EmbeddedSoundOf(level, static_cast<int16_t>(id)));
}

std::vector<int16_t> DefinedSounds(const TR2_Nivel& level, Game game) {
  std::vector<int16_t> ids;
  // This loop yields ascending ids, so sorting is needed only once embedded ones are appended. The
  // sort also puts equal ids side by side for std::unique, so a sound defined in both places is
  // listed once.
  for (int id = 0; id < SoundIdCount(game); ++id)
    if (ClassicSoundDefined(level, game, id)) ids.push_back(static_cast<int16_t>(id));
  if (HasEmbeddedSounds(level)) {
    for (const EmbeddedSound& s : level.Embedded->Sounds)
      if (s.Id >= 0) ids.push_back(s.Id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  }
  return ids;
}

std::optional<int16_t> FirstUndefinedSound(const TR2_Nivel& level, Game game) {
  // Searches the game's own sound map range even when the level has embedded sounds and its cues
  // could hold higher ids.
  for (int id = 0; id < SoundIdCount(game); ++id)
    if (!SoundDefined(level, game, id)) return static_cast<int16_t>(id);
  return std::nullopt;
}

std::string CommandRowCaption(const TR2_Nivel& level, int32_t animation, const SoundCommandEntry& entry) {
  return "Sound # " + std::to_string(entry.SoundID) + " Frame: " + std::to_string(ShownFrame(level, animation, entry.Frame)) +
         (entry.Damaged ? " (damaged)" : "");
}

// 0xFC keeps bits 2 to 7 and the shift drops the two below them: 0x13 gives 0x10, then 4.
int SampleCountOf(const TR2_SoundDetails& details) { return (details.Characteristics & 0xFC) >> 2; }

std::vector<LevelSound> LevelSounds(const TR2_Nivel& level, Game game) {
  // Counts cues by sound first. Looking up a sound no cue plays yields 0, and cues of an undefined
  // sound get no row, since the rows follow DefinedSounds.
  std::map<int16_t, int> plays;
  for (const CueRow& r : ListCues(level)) ++plays[r.Sound];
  std::vector<LevelSound> sounds;
  for (const int16_t id : DefinedSounds(level, game)) {
    // The embedded sound is asked first because it wins over a classic entry with the same id.
    if (const EmbeddedSound* e = EmbeddedSoundOf(level, id)) {
      sounds.push_back({id, static_cast<int>(e->Samples.size()), plays[id]});
      continue;
    }
    const int32_t d = SoundDetailsIndex(level, game, id);
    // d is used unchecked: this relies on DefinedSounds listing only ids with an embedded sound or
    // a valid details entry.
    sounds.push_back({id, SampleCountOf(level.SoundDetails[static_cast<size_t>(d)]), plays[id]});
  }
  return sounds;
}

std::vector<int16_t> SoundsAtFrame(const TR2_Nivel& level, const EditorState& state, int frame, Condition where) {
  std::vector<int16_t> sounds;
  // Reads the rows collected in state, so SelectAnimation must have run for the animation and the
  // level must not have been edited since.
  for (int32_t i = 0; i < state.NumSoundCommands && static_cast<size_t>(i) < state.SoundCommands.size(); ++i) {
    const SoundCommandEntry& e = state.SoundCommands[static_cast<size_t>(i)];
    if (e.Damaged || ShownFrame(level, state.CurrentAnimation, e.Frame) != frame) continue;
    const Condition c = ConditionOf(e);
    if (c == Condition::Both || c == where) sounds.push_back(e.SoundID);
  }
  return sounds;
}

std::optional<std::string> SampleOrderProblem(const TR2_Nivel& level, Game game) {
  if (RulesOf(game).SamplesInLevel) return std::nullopt;
  const size_t count = std::min<size_t>(level.NumSampleIndices, level.SampleIndices.size());
  // Equal neighbours count as out of order too: for 4, 7, 7 the report names index 2. Fewer than
  // two indices never give a problem.
  for (size_t i = 1; i < count; ++i)
    if (level.SampleIndices[i] <= level.SampleIndices[i - 1])
      return "its sample indices are out of order: index " + std::to_string(i) + " names MAIN.SFX sample " +
             std::to_string(level.SampleIndices[i]) + " after " + std::to_string(level.SampleIndices[i - 1]) +
             "; the game loads the bank in one pass in the order of the indices, so it may crash or play other samples";
  return std::nullopt;
}

}  // namespace halvesk
