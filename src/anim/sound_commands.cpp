#include "anim/sound_commands.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>

namespace halvesk {

using std::size_t;
namespace {

constexpr uint16_t kNoAnimation = 0xFFFF;

bool ValidAnimation(const TR2_Nivel& level, int32_t a) {
  return a >= 0 && static_cast<uint32_t>(a) < level.NumAnimations && static_cast<size_t>(a) < level.Animations.size();
}

// Words a command occupies, by its opcode; 0 for a command that is listed.
int StepOf(int16_t opcode) {
  switch (opcode) {
    case 1: return 4;
    case 2:
    case 6: return 3;
    case 3:
    case 4: return 1;
    default: return opcode >= 14 && opcode <= 32 ? 1 : 0;
  }
}

// The position of the listed row's opcode word, or -1 when the row may not
// be edited.
int64_t EditablePosition(const TR2_Nivel& level, const EditorState& state, int32_t row) {
  if (!state.CommandsCurrent || state.CollectedAnimation != state.CurrentAnimation || row < 0 || row >= state.NumSoundCommands ||
      static_cast<size_t>(row) >= state.SoundCommands.size())
    return -1;
  if (state.SoundCommands[static_cast<size_t>(row)].Damaged) return -1;
  int64_t p = state.SoundCommands[static_cast<size_t>(row)].Position;
  if (p < 0 || p + 3 > static_cast<int64_t>(level.NumAnimCommandWords)) return -1;
  return p;
}

}  // namespace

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
  for (size_t i = 0; i < Blocks.size() && i < level.Animations.size(); ++i) {
    level.Animations[i].AnimCommand = Blocks[i].first;
    level.Animations[i].NumAnimCommands = Blocks[i].second;
  }
}

int CommandWords(int16_t opcode) {
  const int step = StepOf(opcode);
  return step ? step : 3;
}

namespace {

// The count the moveables' order gives, before it is held to the level's
// animations.
int64_t RunLength(const TR2_Nivel& level, int32_t m) {
  if (m < 0 || static_cast<uint32_t>(m) >= level.NumMoveables || static_cast<size_t>(m) >= level.Moveables.size()) return 0;
  const uint16_t first = level.Moveables[static_cast<size_t>(m)].Animation;
  if (first == kNoAnimation) return 0;
  for (uint32_t next = static_cast<uint32_t>(m) + 1; next < level.NumMoveables && next < level.Moveables.size(); ++next) {
    const uint16_t start = level.Moveables[next].Animation;
    if (start != kNoAnimation) return static_cast<int64_t>(start) - first;
  }
  return static_cast<int64_t>(level.NumAnimations) - first;
}

int64_t AnimationsFrom(const TR2_Nivel& level, int32_t m) {
  const uint16_t first = level.Moveables[static_cast<size_t>(m)].Animation;
  return std::max<int64_t>(0, static_cast<int64_t>(level.NumAnimations) - first);
}

}  // namespace

int32_t AnimationCountOf(const TR2_Nivel& level, int32_t m) {
  const int64_t run = RunLength(level, m);
  if (run <= 0) return static_cast<int32_t>(std::max<int64_t>(run, INT32_MIN));
  return static_cast<int32_t>(std::min(run, AnimationsFrom(level, m)));
}

bool AnimationRunDamaged(const TR2_Nivel& level, int32_t m) {
  if (m < 0 || static_cast<uint32_t>(m) >= level.NumMoveables || static_cast<size_t>(m) >= level.Moveables.size()) return false;
  const uint16_t first = level.Moveables[static_cast<size_t>(m)].Animation;
  if (first == kNoAnimation) return false;
  return first > level.NumAnimations || RunLength(level, m) > AnimationsFrom(level, m);
}

int32_t FrameCountOf(const TR2_Nivel& level, const EditorState& state) {
  if (!ValidAnimation(level, state.CurrentAnimation)) return 0;
  const TR2_Animation& a = level.Animations[static_cast<size_t>(state.CurrentAnimation)];
  return static_cast<int32_t>(a.FrameEnd) - static_cast<int32_t>(a.FrameStart) + 1;
}

int64_t BlockEnd(const TR2_Nivel& level, int32_t c) {
  return static_cast<uint32_t>(c) + 1 == level.NumAnimations
             ? static_cast<int64_t>(level.NumAnimCommandWords) - 1
             : static_cast<int64_t>(level.Animations[static_cast<size_t>(c) + 1].AnimCommand) - 1;
}

// The walk over animation c's block: each command as the walk meets it,
// handed to each().
template <class Each>
void ForEachBlockCommand(const TR2_Nivel& level, int32_t c, Each&& each) {
  if (!ValidAnimation(level, c) || level.Animations[static_cast<size_t>(c)].NumAnimCommands == 0) return;
  const int64_t words = level.NumAnimCommandWords;
  const int64_t start = level.Animations[static_cast<size_t>(c)].AnimCommand;
  const int64_t end = BlockEnd(level, c);
  const std::vector<int16_t>& s = level.AnimCommands;
  const uint32_t declared = level.Animations[static_cast<size_t>(c)].NumAnimCommands;
  uint32_t met = 0;
  for (int64_t i = start; i <= end && i < words; ++met) {
    const int16_t opcode = s[static_cast<size_t>(i)];
    BlockCommand command;
    command.Position = static_cast<int32_t>(i);
    command.Opcode = opcode;
    command.Damaged = met >= declared;
    if (int step = StepOf(opcode)) {
      if (opcode == 6 && i + 1 < words) {
        command.HasFrame = true;
        command.Frame = s[static_cast<size_t>(i + 1)];
      }
      each(command);
      i += step;
      continue;
    }
    // A listed command whose operands lie past the stream ends the walk.
    if (i + 2 >= words) break;
    command.Listed = command.HasFrame = true;
    command.Frame = s[static_cast<size_t>(i + 1)];
    command.Operand = s[static_cast<size_t>(i + 2)];
    each(command);
    i += 3;
  }
}

std::vector<BlockCommand> WalkAnimationBlock(const TR2_Nivel& level, int32_t c) {
  std::vector<BlockCommand> found;
  ForEachBlockCommand(level, c, [&](const BlockCommand& b) { found.push_back(b); });
  return found;
}

bool BlockRunsPastItsCommands(const TR2_Nivel& level, int32_t c) {
  bool past = false;
  ForEachBlockCommand(level, c, [&](const BlockCommand& b) { past = past || b.Damaged; });
  return past;
}

namespace {

// The words a walk of animation c may read: its block and the two words
// after it that its last command's operands may reach, within the stream.
std::span<const int16_t> WordsReadBy(const TR2_Nivel& level, int32_t c) {
  const int64_t words = std::min<int64_t>(level.NumAnimCommandWords, static_cast<int64_t>(level.AnimCommands.size()));
  const int64_t start = level.Animations[static_cast<size_t>(c)].AnimCommand;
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
  if (x.NumAnimCommands == 0) return true;
  // A block's length (to its end, not to the stream's) tells where its walk
  // stops; the words read past it must match too.
  if (BlockEnd(here, a) - x.AnimCommand != BlockEnd(there, b) - y.AnimCommand) return false;
  const std::span<const int16_t> p = WordsReadBy(here, a), q = WordsReadBy(there, b);
  return std::equal(p.begin(), p.end(), q.begin(), q.end());
}

int32_t CollectSoundCommands(const TR2_Nivel& level, EditorState& state) {
  state.CommandsCurrent = true;
  state.CollectedAnimation = state.CurrentAnimation;
  state.SoundCommands.clear();
  ForEachBlockCommand(level, state.CurrentAnimation, [&](const BlockCommand& b) {
    if (!b.Listed) return;
    const auto word = static_cast<uint16_t>(b.Operand);
    state.SoundCommands.push_back({b.Position, static_cast<int16_t>(word & kSoundIdMask), b.Frame,
                                   static_cast<int16_t>(word & kLandFlag), static_cast<int16_t>(word & kWaterFlag), b.Damaged});
  });
  state.NumSoundCommands = static_cast<int32_t>(state.SoundCommands.size());
  return state.NumSoundCommands;
}

bool AddSoundCommand(TR2_Nivel& level, EditorState& state, int16_t soundWord, int16_t frame) {
  const int32_t c = state.CurrentAnimation;
  if (!ValidAnimation(level, c)) return false;
  const uint32_t n = level.NumAnimations;
  const uint32_t words = level.NumAnimCommandWords;
  TR2_Animation& anim = level.Animations[static_cast<size_t>(c)];
  // One past the block's last word (BlockEnd + 1).
  const uint32_t blockEnd = static_cast<uint32_t>(BlockEnd(level, c) + 1);
  // The new command goes right after the declared ones, where the game
  // reads it: in a block that runs on past them, that is before the
  // damaged words, which then lie after it unchanged.
  uint32_t p = blockEnd;
  if (anim.NumAnimCommands > 0) {
    bool damaged = false;
    uint32_t afterDeclared = blockEnd;
    ForEachBlockCommand(level, c, [&](const BlockCommand& b) {
      if (b.Damaged && !damaged) {
        damaged = true;
        afterDeclared = static_cast<uint32_t>(b.Position);
      }
    });
    if (damaged) p = afterDeclared;
  }

  // Counts and offsets are 16-bit in the file: refuse what they cannot hold
  // instead of wrapping them and corrupting every later block. Blocks out of
  // order (a later block starting before the insertion point) cannot be
  // moved consistently either.
  if (blockEnd > words || p > blockEnd || p < anim.AnimCommand || anim.NumAnimCommands == 0xFFFF) return false;
  for (uint32_t k = static_cast<uint32_t>(c) + 1; k < n; ++k) {
    const uint16_t start = level.Animations[k].AnimCommand;
    if (start > 0xFFFF - 3 || start < blockEnd) return false;
  }

  level.AnimCommands.resize(words);
  const int16_t command[3] = {kPlaySoundOpcode, frame, soundWord};
  level.AnimCommands.insert(level.AnimCommands.begin() + p, command, command + 3);
  level.NumAnimCommandWords = words + 3;
  anim.NumAnimCommands = static_cast<uint16_t>(anim.NumAnimCommands + 1);
  for (uint32_t k = static_cast<uint32_t>(c) + 1; k < n; ++k)
    level.Animations[k].AnimCommand = static_cast<uint16_t>(level.Animations[k].AnimCommand + 3);
  state.CommandsCurrent = false;
  return true;
}

bool StoreSoundWord(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord) {
  const int64_t p = EditablePosition(level, state, row);
  if (p < 0) return false;
  level.AnimCommands[static_cast<size_t>(p + 2)] = soundWord;
  return true;
}

bool StoreFrame(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t frame) {
  const int64_t p = EditablePosition(level, state, row);
  if (p < 0) return false;
  level.AnimCommands[static_cast<size_t>(p + 1)] = frame;
  return true;
}

bool ReplaceSoundCommand(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord) {
  return StoreSoundWord(level, state, row, soundWord);
}

bool UpdateSoundCommand(TR2_Nivel& level, const EditorState& state, int32_t row, int16_t soundWord, int16_t frame) {
  return StoreSoundWord(level, state, row, soundWord) && StoreFrame(level, state, row, frame);
}

bool DeleteSoundCommand(TR2_Nivel& level, EditorState& state, int32_t row) {
  const int64_t p = EditablePosition(level, state, row);
  const int32_t c = state.CurrentAnimation;
  if (p < 0 || !ValidAnimation(level, c)) return false;
  TR2_Animation& anim = level.Animations[static_cast<size_t>(c)];
  const uint32_t n = level.NumAnimations;
  const uint32_t words = level.NumAnimCommandWords;
  // Every later block must lie after the command, or moving it down by
  // three words would wrap its index or shift it into another block.
  if (anim.NumAnimCommands == 0) return false;
  for (uint32_t k = static_cast<uint32_t>(c) + 1; k < n; ++k)
    if (level.Animations[k].AnimCommand < p + 3) return false;

  level.AnimCommands.resize(words);
  level.AnimCommands.erase(level.AnimCommands.begin() + p, level.AnimCommands.begin() + p + 3);
  level.NumAnimCommandWords = words - 3;
  anim.NumAnimCommands = static_cast<uint16_t>(anim.NumAnimCommands - 1);
  for (uint32_t k = static_cast<uint32_t>(c) + 1; k < n; ++k)
    level.Animations[k].AnimCommand = static_cast<uint16_t>(level.Animations[k].AnimCommand - 3);
  state.CommandsCurrent = false;
  return true;
}

}  // namespace halvesk
