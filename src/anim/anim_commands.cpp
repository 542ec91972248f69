/*
 * Decodes the 16-bit words that hold the animations' commands and edits them in place. WalkBlock
 * turns a block's words into commands with their positions; each edit finds its target in a fresh
 * walk and writes encoded words back. An edit that changes the length goes through Splice, which
 * checks its limits before the first write and then shifts the start of every later animation's
 * block. Positions kept from an earlier walk are therefore stale after such an edit.
 */
#include "anim/anim_commands.h"

#include "level/game_rules.h"

#include <algorithm>
#include <cstddef>

namespace halvesk {

using std::size_t;

namespace {

// Rows stand in opcode order without gaps, because RuleOf's fallback indexes the table by kind
// minus one. No operand count may exceed kMaxOperands, the size of the array WalkBlock fills.
constexpr CommandKindRule kKinds[] = {
    {CommandKind::MoveOrigin, 3, false, "move_origin", "Move origin"},
    {CommandKind::JumpVelocity, 2, false, "jump_velocity", "Jump velocity"},
    {CommandKind::EmptyHands, 0, false, "empty_hands", "Empty hands"},
    {CommandKind::Kill, 0, false, "kill", "Kill"},
    {CommandKind::PlaySound, 2, true, "sound", "Play sound"},
    {CommandKind::Effect, 2, true, "effect", "Effect"},
};

// The words of the stream a walk may read.
int64_t StreamWords(const TR2_Nivel& level) {
  // The declared count and the vector's size can disagree; the smaller one keeps a walk inside
  // both.
  return std::min<int64_t>(level.NumAnimCommandWords, static_cast<int64_t>(level.AnimCommands.size()));
}

}  // namespace

std::span<const CommandKindRule> CommandKinds() { return kKinds; }

const CommandKindRule* RuleOfOpcode(int16_t opcode) {
  for (const CommandKindRule& r : kKinds)
    if (static_cast<int16_t>(r.Kind) == opcode) return &r;
  return nullptr;
}

const CommandKindRule& RuleOf(CommandKind kind) {
  const CommandKindRule* r = RuleOfOpcode(static_cast<int16_t>(kind));
  // A Kind cast from a value outside the six gets the sound rule (5 - 1 = row 4), so callers can
  // rely on a valid reference.
  return r ? *r : kKinds[static_cast<size_t>(CommandKind::PlaySound) - 1];
}

const CommandKindRule* RuleOfKey(std::string_view key) {
  for (const CommandKindRule& r : kKinds)
    if (r.Key == key) return &r;
  return nullptr;
}

void EncodeCommand(const AnimCommand& command, std::vector<int16_t>& out) {
  out.push_back(static_cast<int16_t>(command.Kind));
  // Appends to out without clearing it, and leaves unused operands out: a sound becomes three
  // words, a kill one.
  const int n = RuleOf(command.Kind).Operands;
  for (int i = 0; i < n; ++i) out.push_back(command.Operands[static_cast<size_t>(i)]);
}

size_t BlockWalk::DeclaredRead() const {
  // The walk marks every command from place Declared on, so this count is also the place of the
  // first command past the declared ones. InsertionPoint uses it that way.
  return static_cast<size_t>(
      std::count_if(Commands.begin(), Commands.end(), [](const ReadCommand& c) { return !c.PastDeclared; }));
}

bool ValidAnimation(const TR2_Nivel& level, int32_t a) {
  return a >= 0 && static_cast<uint32_t>(a) < level.NumAnimations && static_cast<size_t>(a) < level.Animations.size();
}

int64_t BlockEnd(const TR2_Nivel& level, int32_t c) {
  // The result is inclusive: with the next block at 10 it is 9. Two blocks with the same start
  // give an end one below the start, which reads as empty.
  return static_cast<uint32_t>(c) + 1 == level.NumAnimations
             ? static_cast<int64_t>(level.NumAnimCommandWords) - 1
             : static_cast<int64_t>(level.Animations[static_cast<size_t>(c) + 1].AnimCommand) - 1;
}

BlockWalk WalkBlock(const TR2_Nivel& level, int32_t c) {
  BlockWalk walk;
  if (!ValidAnimation(level, c)) return walk;
  const TR2_Animation& anim = level.Animations[static_cast<size_t>(c)];
  walk.Declared = anim.NumAnimCommands;
  walk.End = anim.AnimCommand;
  // A block that declares nothing is not read at all, so whatever words its AnimCommand points at
  // cannot make it count as damaged.
  if (walk.Declared == 0) return walk;
  const int64_t words = StreamWords(level);
  const int64_t end = BlockEnd(level, c);
  const std::vector<int16_t>& s = level.AnimCommands;
  // Only the opcode has to lie inside the block. Operands may run over the block's end, as long as
  // they stay within the stream.
  for (int64_t i = anim.AnimCommand; i <= end && i < words;) {
    const int16_t opcode = s[static_cast<size_t>(i)];
    const CommandKindRule* rule = RuleOfOpcode(opcode);
    // The last operand is at i + Operands. In a stream of 10 words a sound at 7 uses 7 to 9 and is
    // read; one at 8 would need word 10 and stops the walk.
    if (!rule || i + rule->Operands >= words) {
      walk.Stop = rule ? WalkStop::OperandsOutside : WalkStop::UnknownOpcode;
      walk.StopPosition = static_cast<int32_t>(i);
      walk.StopOpcode = opcode;
      break;
    }
    ReadCommand read;
    read.Position = static_cast<int32_t>(i);
    read.Command.Kind = rule->Kind;
    for (int k = 0; k < rule->Operands; ++k) read.Command.Operands[static_cast<size_t>(k)] = s[static_cast<size_t>(i + 1 + k)];
    // The size before the push is this command's place: with two declared, places 0 and 1 are the
    // game's and 2 is past them.
    read.PastDeclared = walk.Commands.size() >= walk.Declared;
    walk.Commands.push_back(read);
    i += 1 + rule->Operands;
    walk.End = i;
  }
  return walk;
}

// Commands past the declared ones are returned too; EditableAt is the lookup that leaves them out.
std::optional<ReadCommand> CommandAt(const TR2_Nivel& level, CommandAddress at) {
  BlockWalk walk = WalkBlock(level, at.LevelAnimation);
  if (at.Index < 0 || static_cast<size_t>(at.Index) >= walk.Commands.size()) return std::nullopt;
  return walk.Commands[static_cast<size_t>(at.Index)];
}

namespace {

// Replaces the words [p, p + oldWords) of animation c's block with
// newWords, the block's count changed by countDelta, every later block
// moved. Every later block must start at or after laterFrom.
bool Splice(TR2_Nivel& level, int32_t c, int64_t p, int64_t oldWords, const std::vector<int16_t>& newWords, int countDelta,
            int64_t laterFrom) {
  const uint32_t n = level.NumAnimations;
  const int64_t words = level.NumAnimCommandWords;
  TR2_Animation& anim = level.Animations[static_cast<size_t>(c)];
  // Replacing a three-word sound by a one-word kill gives 1 - 3 = -2, so a later block at 100
  // moves to 98.
  const int64_t delta = static_cast<int64_t>(newWords.size()) - oldWords;
  const int64_t count = static_cast<int64_t>(anim.NumAnimCommands) + countDelta;
  if (p < 0 || p + oldWords > words || count < 0 || count > 0xFFFF) return false;
  // Counts and offsets are 16-bit in the file: refuse what they cannot
  // hold instead of wrapping them and corrupting every later block. Blocks
  // out of order cannot be moved consistently either.
  for (uint32_t k = static_cast<uint32_t>(c) + 1; k < n; ++k) {
    const int64_t start = level.Animations[k].AnimCommand;
    // A start at or after laterFrom lies behind the replaced words, so a negative delta cannot
    // take it below zero.
    if (start < laterFrom || start + delta > 0xFFFF) return false;
  }
  // The checks above went by the declared count, so the vector is brought to that length first:
  // padded with zeros when short, cut when long.
  level.AnimCommands.resize(static_cast<size_t>(words));
  auto at = level.AnimCommands.begin() + p;
  at = level.AnimCommands.erase(at, at + oldWords);
  level.AnimCommands.insert(at, newWords.begin(), newWords.end());
  level.NumAnimCommandWords = static_cast<uint32_t>(words + delta);
  anim.NumAnimCommands = static_cast<uint16_t>(count);
  for (uint32_t k = static_cast<uint32_t>(c) + 1; k < n; ++k)
    level.Animations[k].AnimCommand = static_cast<uint16_t>(level.Animations[k].AnimCommand + delta);
  return true;
}

// The command the game reads at an address, or nothing.
std::optional<ReadCommand> EditableAt(const TR2_Nivel& level, const BlockWalk& walk, CommandAddress at) {
  if (at.Index < 0 || static_cast<size_t>(at.Index) >= walk.Commands.size()) return std::nullopt;
  const ReadCommand& c = walk.Commands[static_cast<size_t>(at.Index)];
  if (c.PastDeclared || c.Position + c.Command.Words() > static_cast<int64_t>(level.NumAnimCommandWords)) return std::nullopt;
  return c;
}

}  // namespace

std::optional<int64_t> InsertionPoint(const TR2_Nivel& level, int32_t c, int32_t index) {
  if (!ValidAnimation(level, c)) return std::nullopt;
  const TR2_Animation& anim = level.Animations[static_cast<size_t>(c)];
  const int64_t blockEnd = BlockEnd(level, c) + 1;
  const BlockWalk walk = WalkBlock(level, c);
  const auto read = static_cast<int32_t>(walk.DeclaredRead());
  // In a walk that stopped inside the declared commands, where the game's
  // commands end is not known.
  if (index < 0 || index > read || (index == read && walk.StoppedInsideDeclared())) return std::nullopt;
  int64_t p = blockEnd;
  if (index < read)
    p = walk.Commands[static_cast<size_t>(index)].Position;
  else if (static_cast<size_t>(read) < walk.Commands.size())
    p = walk.Commands[static_cast<size_t>(read)].Position;  // before the words that follow the game's commands
  else if (walk.Stop != WalkStop::BlockEnd)
    p = walk.StopPosition;
  // With blocks out of order the end lies below the block's own start, and no place in it is
  // usable.
  if (blockEnd > static_cast<int64_t>(level.NumAnimCommandWords) || p > blockEnd || p < anim.AnimCommand) return std::nullopt;
  return p;
}

bool InsertCommand(TR2_Nivel& level, int32_t c, int32_t index, const AnimCommand& command) {
  const std::optional<int64_t> p = InsertionPoint(level, c, index);
  if (!p) return false;
  std::vector<int16_t> words;
  EncodeCommand(command, words);
  // The limit is the block's end, not the insertion point, so a later block that starts inside
  // this one refuses the insertion.
  return Splice(level, c, *p, 0, words, 1, BlockEnd(level, c) + 1);
}

bool ChangeCommand(TR2_Nivel& level, CommandAddress at, const AnimCommand& command) {
  if (!ValidAnimation(level, at.LevelAnimation)) return false;
  const std::optional<ReadCommand> old = EditableAt(level, WalkBlock(level, at.LevelAnimation), at);
  if (!old) return false;
  std::vector<int16_t> words;
  EncodeCommand(command, words);
  const int oldWords = old->Command.Words();
  // A command of equal length, such as an effect over a sound, moves nothing, so this works even
  // when the blocks are out of order.
  if (static_cast<int>(words.size()) == oldWords) {
    std::copy(words.begin(), words.end(), level.AnimCommands.begin() + old->Position);
    return true;
  }
  return Splice(level, at.LevelAnimation, old->Position, oldWords, words, 0, old->Position + oldWords);
}

bool RemoveCommand(TR2_Nivel& level, CommandAddress at) {
  if (!ValidAnimation(level, at.LevelAnimation)) return false;
  const std::optional<ReadCommand> old = EditableAt(level, WalkBlock(level, at.LevelAnimation), at);
  if (!old) return false;
  const int oldWords = old->Command.Words();
  return Splice(level, at.LevelAnimation, old->Position, oldWords, {}, -1, old->Position + oldWords);
}

std::string EffectFlagsRefusal(Game game, uint16_t flags) {
  // Only bits 14 and 15 matter here. Where the whole word is read, effect 3 with flag 0x4000 would
  // be effect 16387.
  if ((flags & 0xC000) == 0 || RulesOf(game).EffectBits != GameRules::EffectTopBits::ReadWhole) return {};
  return std::string(RulesOf(game).Name) + " reads an effect command's whole word as the effect's number: a condition would make it another effect, past the game's table (the game may crash)";
}

}  // namespace halvesk
