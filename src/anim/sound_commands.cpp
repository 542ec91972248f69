/*
 * Reads and edits the play-sound commands inside the level's shared anim command stream. A listing
 * walks one animation's block and keeps only its sounds; CollectSoundCommands stores that list in
 * EditorState, and RowAddress turns a row of it back into a CommandAddress for the edits. Adding
 * or deleting by row marks the list stale, so callers must collect again before the next row edit,
 * while overwriting an operand leaves the rows usable. The moveable and frame helpers tell which
 * animations and frames there are to list.
 */
#include "anim/sound_commands.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>

namespace halvesk {

using std::size_t;
namespace {

constexpr uint16_t kNoAnimation = 0xFFFF;

}  // namespace

// Only the words, their count and each animation's two block fields are copied, so an edit that
// touches anything else in the level is not undone by PutBack.
CommandStreamCopy CommandStreamCopy::Of(const TR2_Nivel& level) {
  CommandStreamCopy c;
  c.Words = level.AnimCommands;
  c.NumWords = level.NumAnimCommandWords;
  c.Blocks.reserve(level.Animations.size());
  for (const TR2_Animation& a : level.Animations) c.Blocks.emplace_back(a.AnimCommand, a.NumAnimCommands);
  return c;
}

void CommandStreamCopy::PutBack(TR2_Nivel& level) const {
  level.AnimCommands = Words;
  level.NumAnimCommandWords = NumWords;
  // Bounded by both lists, so an animation appended since the copy keeps its own block fields.
  for (size_t i = 0; i < Blocks.size() && i < level.Animations.size(); ++i) {
    level.Animations[i].AnimCommand = Blocks[i].first;
    level.Animations[i].NumAnimCommands = Blocks[i].second;
  }
}

namespace {

// The count the moveables' order gives, before it is held to the level's
// animations.
int64_t RunLength(const TR2_Nivel& level, int32_t m) {
  if (m < 0 || static_cast<uint32_t>(m) >= level.NumMoveables || static_cast<size_t>(m) >= level.Moveables.size()) return 0;
  const uint16_t first = level.Moveables[static_cast<size_t>(m)].Animation;
  if (first == kNoAnimation) return 0;
  // Moveables without animations are stepped over: with starts 0, 0xFFFF, 12 the first one's run
  // is 12 - 0 = 12.
  for (uint32_t next = static_cast<uint32_t>(m) + 1; next < level.NumMoveables && next < level.Moveables.size(); ++next) {
    const uint16_t start = level.Moveables[next].Animation;
    // Signed on purpose: a start of 10 after a first of 40 gives -30, not a huge unsigned count.
    if (start != kNoAnimation) return static_cast<int64_t>(start) - first;
  }
  return static_cast<int64_t>(level.NumAnimations) - first;
}

// Indexes Moveables unchecked, so m must already be known to lie in range; both callers see to
// that first.
int64_t AnimationsFrom(const TR2_Nivel& level, int32_t m) {
  const uint16_t first = level.Moveables[static_cast<size_t>(m)].Animation;
  return std::max<int64_t>(0, static_cast<int64_t>(level.NumAnimations) - first);
}

}  // namespace

int32_t AnimationCountOf(const TR2_Nivel& level, int32_t m) {
  const int64_t run = RunLength(level, m);
  // Zero and negative runs pass through unclamped; callers must treat both as nothing to list.
  if (run <= 0) return static_cast<int32_t>(std::max<int64_t>(run, INT32_MIN));
  // With 100 animations, a run from 90 to a next start of 500 counts 410 and is held to 10.
  return static_cast<int32_t>(std::min(run, AnimationsFrom(level, m)));
}

bool AnimationRunDamaged(const TR2_Nivel& level, int32_t m) {
  if (m < 0 || static_cast<uint32_t>(m) >= level.NumMoveables || static_cast<size_t>(m) >= level.Moveables.size()) return false;
  const uint16_t first = level.Moveables[static_cast<size_t>(m)].Animation;
  if (first == kNoAnimation) return false;
  // The first test catches a last moveable starting past the end: 120 of 100 animations gives a
  // run of -20, which the second test alone would let through.
  return first > level.NumAnimations || RunLength(level, m) > AnimationsFrom(level, m);
}

int32_t FrameCountOf(const TR2_Nivel& level, int32_t c) {
  if (!ValidAnimation(level, c)) return 0;
  const TR2_Animation& a = level.Animations[static_cast<size_t>(c)];
  // Both ends count: frames 10 to 20 are 11 frames.
  return static_cast<int32_t>(a.FrameEnd) - static_cast<int32_t>(a.FrameStart) + 1;
}

int32_t FrameCountOf(const TR2_Nivel& level, const EditorState& state) { return FrameCountOf(level, state.CurrentAnimation); }

namespace {

// The words a walk of animation c may read: its block and the two words
// after it that its last command's operands may reach, within the stream.
std::span<const int16_t> WordsReadBy(const TR2_Nivel& level, int32_t c) {
  const int64_t words = std::min<int64_t>(level.NumAnimCommandWords, static_cast<int64_t>(level.AnimCommands.size()));
  const int64_t start = level.Animations[static_cast<size_t>(c)].AnimCommand;
  // BlockEnd is the block's last word, so + 3 makes an exclusive end two words beyond it: a block
  // of words 40 to 45 yields 40 to 47, unless the stream stops sooner.
  const int64_t end = std::min(BlockEnd(level, c) + 3, words);
  if (start >= end) return {};
  return std::span<const int16_t>(level.AnimCommands).subspan(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

}  // namespace

bool SameBlockReading(const TR2_Nivel& here, int32_t a, const TR2_Nivel& there, int32_t b) {
  if (!ValidAnimation(here, a) || !ValidAnimation(there, b)) return false;
  const TR2_Animation& x = here.Animations[static_cast<size_t>(a)];
  const TR2_Animation& y = there.Animations[static_cast<size_t>(b)];
  if (x.NumAnimCommands != y.NumAnimCommands || x.FrameStart != y.FrameStart || x.FrameEnd != y.FrameEnd) return false;
  // With nothing declared the words are not compared, so two such animations match wherever their
  // AnimCommand points.
  if (x.NumAnimCommands == 0) return true;
  // A block's length (to its end, not to the stream's) tells where its walk
  // stops; the words read past it must match too.
  if (BlockEnd(here, a) - x.AnimCommand != BlockEnd(there, b) - y.AnimCommand) return false;
  const std::span<const int16_t> p = WordsReadBy(here, a), q = WordsReadBy(there, b);
  // Given both ends, std::equal also fails on unequal lengths, as when the stream's end cuts off
  // one block's two extra words.
  return std::equal(p.begin(), p.end(), q.begin(), q.end());
}

bool BlockRunsPastItsCommands(const TR2_Nivel& level, int32_t c) { return WalkBlock(level, c).Damaged(); }

std::vector<SoundCommandEntry> SoundCommandsOf(const TR2_Nivel& level, int32_t c) {
  std::vector<SoundCommandEntry> found;
  const BlockWalk walk = WalkBlock(level, c);
  for (size_t i = 0; i < walk.Commands.size(); ++i) {
    const ReadCommand& r = walk.Commands[i];
    if (r.Command.Kind != CommandKind::PlaySound) continue;
    // Unsigned before masking, as the water flag is the sign bit: a stored -16377 is 0xC007,
    // giving sound 7, Land 0x4000 and Water -32768.
    const auto word = static_cast<uint16_t>(r.Command.Operands[1]);
    // Index is i, the place among all commands and not among the sounds, since that is what
    // CommandAddress takes: in a block of move origin, sound, effect, sound the entries get 1 and
    // 3.
    found.push_back({r.Position, static_cast<int16_t>(word & kSoundIdMask), r.Command.Frame(), static_cast<int16_t>(word & kLandFlag),
                     static_cast<int16_t>(word & kWaterFlag), r.PastDeclared, static_cast<int32_t>(i)});
  }
  return found;
}

std::optional<CommandAddress> CueAddress(const TR2_Nivel& level, int32_t c, int32_t cue) {
  int32_t seen = 0;
  // The Damaged test comes first so that such entries do not advance the count. A cue of 0 or less
  // matches nothing, as seen is at least 1 when compared.
  for (const SoundCommandEntry& e : SoundCommandsOf(level, c))
    if (!e.Damaged && ++seen == cue) return CommandAddress{c, e.Index};
  return std::nullopt;
}

int32_t CueCount(const TR2_Nivel& level, int32_t c) {
  const std::vector<SoundCommandEntry> all = SoundCommandsOf(level, c);
  return static_cast<int32_t>(std::count_if(all.begin(), all.end(), [](const SoundCommandEntry& e) { return !e.Damaged; }));
}

int32_t CollectSoundCommands(const TR2_Nivel& level, EditorState& state) {
  state.CommandsCurrent = true;
  // Remembered so that RowAddress refuses the rows once CurrentAnimation changes without a new
  // collect; otherwise row 0 would edit another animation's command.
  state.CollectedAnimation = state.CurrentAnimation;
  state.SoundCommands = SoundCommandsOf(level, state.CurrentAnimation);
  state.NumSoundCommands = static_cast<int32_t>(state.SoundCommands.size());
  return state.NumSoundCommands;
}

std::optional<CommandAddress> RowAddress(const TR2_Nivel& level, const EditorState& state, int32_t row) {
  if (!state.CommandsCurrent || state.CollectedAnimation != state.CurrentAnimation || row < 0 || row >= state.NumSoundCommands ||
      static_cast<size_t>(row) >= state.SoundCommands.size())
    return std::nullopt;
  const SoundCommandEntry& e = state.SoundCommands[static_cast<size_t>(row)];
  if (e.Damaged || !ValidAnimation(level, state.CurrentAnimation)) return std::nullopt;
  return CommandAddress{state.CurrentAnimation, e.Index};
}

bool AddSoundCommand(TR2_Nivel& level, EditorState& state, int16_t soundWord, int16_t frame) {
  const int32_t c = state.CurrentAnimation;
  if (!ValidAnimation(level, c)) return false;
  // Inserting at the count of declared commands read puts the new one behind them but ahead of any
  // words past the declared ones.
  if (!InsertCommand(level, c, static_cast<int32_t>(WalkBlock(level, c).DeclaredRead()), AnimCommand::Sound(frame, soundWord)))
    return false;
  // Cleared only after a successful insert; a refused one moved nothing, so the rows still hold.
  state.CommandsCurrent = false;
  return true;
}

namespace {

// The play-sound command at an address, with one of its operands changed.
bool StoreOperand(TR2_Nivel& level, CommandAddress at, size_t operand, int16_t value) {
  std::optional<ReadCommand> r = CommandAt(level, at);
  // Other kinds are refused because their operands mean other things: operand 1 of a jump velocity
  // is a speed, not a sound word.
  if (!r || r->Command.Kind != CommandKind::PlaySound) return false;
  r->Command.Operands[operand] = value;
  return ChangeCommand(level, at, r->Command);
}

}  // namespace

bool StoreSoundWord(TR2_Nivel& level, CommandAddress at, int16_t soundWord) { return StoreOperand(level, at, 1, soundWord); }
bool StoreFrame(TR2_Nivel& level, CommandAddress at, int16_t frame) { return StoreOperand(level, at, 0, frame); }

// Knows nothing of EditorState: a caller that also holds collected rows must mark them stale
// itself, as the row overload does.
bool DeleteSoundCommand(TR2_Nivel& level, CommandAddress at) {
  const std::optional<ReadCommand> r = CommandAt(level, at);
  return r && r->Command.Kind == CommandKind::PlaySound && RemoveCommand(level, at);
}

// The row still addresses its command afterwards, but the SoundID and flags listed in state keep
// their old values until the next collect.
bool StoreSoundWord(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord) {
  const std::optional<CommandAddress> at = RowAddress(level, state, row);
  return at && StoreSoundWord(level, *at, soundWord);
}

bool StoreFrame(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t frame) {
  const std::optional<CommandAddress> at = RowAddress(level, state, row);
  return at && StoreFrame(level, *at, frame);
}

bool ReplaceSoundCommand(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord) {
  return StoreSoundWord(level, state, row, soundWord);
}

bool UpdateSoundCommand(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord, int16_t frame) {
  // The second store can use the same row because the first leaves state untouched. The frame is
  // not written when the sound word was refused.
  return StoreSoundWord(level, state, row, soundWord) && StoreFrame(level, state, row, frame);
}

bool DeleteSoundCommand(TR2_Nivel& level, EditorState& state, int32_t row) {
  const std::optional<CommandAddress> at = RowAddress(level, state, row);
  if (!at || !DeleteSoundCommand(level, *at)) return false;
  // Later commands of the block move down one place: after deleting Index 1, the sound listed at 3
  // sits at 2.
  state.CommandsCurrent = false;
  return true;
}

}  // namespace halvesk
