// The anim commands of an animation's block, typed.
//
// Tomb Raider I, II and III know six commands, each an opcode word and a
// fixed number of operand words:
//   1 move origin    x, y, z
//   2 jump velocity  vertical, horizontal
//   3 empty hands
//   4 kill
//   5 play sound     frame, sound word
//   6 effect         frame, effect word
// One table (CommandKinds) gives each kind's opcode and operand count; the
// walk that reads a block and the encoder that writes a command both use it.
//
// A block is walked from its AnimCommand to the word before the next
// animation's (the last animation's to the stream's end). The walk ends at
// an opcode outside the six, or at a command whose operands lie past the
// stream: the block is damaged from there. Commands met after the block's
// declared NumAnimCommands are read too, marked PastDeclared: the game
// stops before them, so they are other data, shown but never edited.
//
// A command is addressed by its animation (the level-wide index) and its
// place in the walk, from 0; edits take addresses and values, never rows of
// a window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "level/level.h"

namespace halvesk {

// The opcodes, 1 to 6.
enum class CommandKind : int16_t { MoveOrigin = 1, JumpVelocity, EmptyHands, Kill, PlaySound, Effect };

struct CommandKindRule {
  CommandKind Kind;
  int Operands;          // words after the opcode
  bool Framed;           // its first operand is the frame it acts on
  std::string_view Key;  // the name scripts use: "move_origin", "sound", …
  std::string_view Caption;
};

// Every kind, in opcode order.
std::span<const CommandKindRule> CommandKinds();
// The kind of an opcode word, or nullptr for one outside the six.
const CommandKindRule* RuleOfOpcode(int16_t opcode);
const CommandKindRule& RuleOf(CommandKind kind);
const CommandKindRule* RuleOfKey(std::string_view key);

constexpr int kMaxOperands = 3;

struct AnimCommand {
  CommandKind Kind = CommandKind::PlaySound;
  std::array<int16_t, kMaxOperands> Operands{};  // the stored words after the opcode; unused ones 0

  int Words() const { return 1 + RuleOf(Kind).Operands; }
  bool Framed() const { return RuleOf(Kind).Framed; }
  int16_t Frame() const { return Operands[0]; }  // as stored (Framed kinds)

  static AnimCommand Sound(int16_t frame, int16_t word) { return {CommandKind::PlaySound, {frame, word, 0}}; }
  friend bool operator==(const AnimCommand&, const AnimCommand&) = default;
};

// Why game cannot be given an effect command whose word carries top bits
// `flags` (a condition, a foot): TR1's engines read the whole word as the
// effect's number, which would then lie past its table. Empty when it can.
std::string EffectFlagsRefusal(Game game, uint16_t flags);

// The command's words as the stream holds them.
void EncodeCommand(const AnimCommand& command, std::vector<int16_t>& out);

struct CommandAddress {
  int32_t LevelAnimation = 0;  // index in the level's Animations
  int32_t Index = 0;           // place in the block's walk, from 0
  friend bool operator==(const CommandAddress&, const CommandAddress&) = default;
};

struct ReadCommand {
  AnimCommand Command;
  int32_t Position = 0;       // its opcode word in AnimCommands
  bool PastDeclared = false;  // after the block's declared commands: not the game's
};

// Why a walk ended before its block's end.
enum class WalkStop {
  BlockEnd,         // it read the whole block
  UnknownOpcode,    // an opcode outside the six at StopPosition
  OperandsOutside,  // the command at StopPosition has operands past the stream
};

struct BlockWalk {
  std::vector<ReadCommand> Commands;
  uint32_t Declared = 0;  // the block's NumAnimCommands
  WalkStop Stop = WalkStop::BlockEnd;
  int32_t StopPosition = -1;
  int16_t StopOpcode = 0;
  // The walk's first word past its block: where the last command's words end.
  int64_t End = 0;

  // Commands the game reads: those before PastDeclared ones.
  size_t DeclaredRead() const;
  // Damaged: the walk ended early, or commands follow the declared ones.
  bool Damaged() const { return Stop != WalkStop::BlockEnd || DeclaredRead() != Commands.size(); }
  // The walk stopped before the declared commands were all read.
  bool StoppedInsideDeclared() const { return Stop != WalkStop::BlockEnd && DeclaredRead() < Declared; }
};

bool ValidAnimation(const TR2_Nivel& level, int32_t animation);

// The last word of animation c's block: the word before the next
// animation's AnimCommand, or the stream's last word for the last animation
// (below its AnimCommand when the blocks are out of order). c must be an
// animation of the level.
int64_t BlockEnd(const TR2_Nivel& level, int32_t c);

// The walk over animation c's block (empty for an animation the level does
// not have, or one that declares no commands).
BlockWalk WalkBlock(const TR2_Nivel& level, int32_t c);

// The command at an address, when the walk meets it.
std::optional<ReadCommand> CommandAt(const TR2_Nivel& level, CommandAddress at);

// The edits. Each returns false, changing nothing, when the address names
// no command the game reads (missing, or past the declared ones) or when the level cannot hold the change:
// a later block's AnimCommand or this block's count would pass 0xFFFF, or
// the blocks are out of order (a later block starting before the words
// that move).

// Puts command at place index of animation's block, from 0 to the number
// of declared commands read (the end of the game's commands: before words
// that follow them in a damaged block, else at the block's end; refused in
// a walk that stopped before its declared commands), moving every later
// word up.
bool InsertCommand(TR2_Nivel& level, int32_t animation, int32_t index, const AnimCommand& command);
// Writes command over the addressed one; one of another length moves the
// later words.
bool ChangeCommand(TR2_Nivel& level, CommandAddress at, const AnimCommand& command);
bool RemoveCommand(TR2_Nivel& level, CommandAddress at);

// Where a command inserted at index of animation's block would start, or
// nothing when InsertCommand would refuse it.
std::optional<int64_t> InsertionPoint(const TR2_Nivel& level, int32_t animation, int32_t index);

}  // namespace halvesk
