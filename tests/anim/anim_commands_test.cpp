#include "anim/anim_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/command_blocks.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

struct Read {
  int32_t Position;
  CommandKind Kind;
  std::array<int16_t, 3> Operands;
  bool PastDeclared;
  bool operator==(const Read&) const = default;
};

std::vector<Read> ReadOf(const BlockWalk& walk) {
  std::vector<Read> out;
  for (const ReadCommand& r : walk.Commands) out.push_back({r.Position, r.Command.Kind, r.Command.Operands, r.PastDeclared});
  return out;
}

// Each kind written and read back through the one table: the words it
// takes, and the same command out of the walk.
TEST(AnimCommands, EveryKindReadsBackAsWritten) {
  const AnimCommand commands[] = {
      {CommandKind::MoveOrigin, {10, -20, 30}}, {CommandKind::JumpVelocity, {-5, 7, 0}}, {CommandKind::EmptyHands, {}},
      {CommandKind::Kill, {}},                  AnimCommand::Sound(12, int16_t(0x8002)), {CommandKind::Effect, {3, int16_t(0x4010), 0}},
  };
  const int words[] = {4, 3, 1, 1, 3, 3};
  std::vector<int16_t> block;
  for (size_t i = 0; i < std::size(commands); ++i) {
    const size_t before = block.size();
    EncodeCommand(commands[i], block);
    EXPECT_EQ(static_cast<int>(block.size() - before), words[i]) << i;
    EXPECT_EQ(commands[i].Words(), words[i]) << i;
    EXPECT_EQ(block[before], static_cast<int16_t>(commands[i].Kind));
  }
  const TR2_Nivel level = LevelWithBlocks({{5, 1, 1}, block});
  const BlockWalk walk = WalkBlock(level, 1);
  ASSERT_EQ(walk.Commands.size(), std::size(commands));
  for (size_t i = 0; i < std::size(commands); ++i) EXPECT_EQ(walk.Commands[i].Command, commands[i]) << i;
  EXPECT_FALSE(walk.Damaged());
  EXPECT_EQ(walk.End, static_cast<int64_t>(level.NumAnimCommandWords));

  // The names scripts use, one per kind.
  for (const CommandKindRule& r : CommandKinds()) EXPECT_EQ(RuleOfKey(r.Key), &r);
  EXPECT_EQ(RuleOfKey("sound")->Kind, CommandKind::PlaySound);
  EXPECT_EQ(RuleOfOpcode(0), nullptr);
  EXPECT_EQ(RuleOfOpcode(7), nullptr);
}

TEST(AnimCommands, WalkEndsWhereTheBlockStopsMakingSense) {
  // Each level's first animation is walked.
  struct Case {
    const char* what;
    TR2_Nivel level;
    std::vector<Read> expected;
    WalkStop stop = WalkStop::BlockEnd;
    int32_t stopAt = -1;
  };
  const Case cases[] = {
      {"a whole block", LevelWithBlocks({{1, 1, 2, 3, 4, 6, 2, 9}}),
       {{0, CommandKind::MoveOrigin, {1, 2, 3}, false}, {4, CommandKind::Kill, {}, false}, {5, CommandKind::Effect, {2, 9, 0}, false}}},
      {"an opcode outside the six ends it", LevelWithBlocks({{5, 1, 2, 14, 5, 3, 3}}, {3}), {{0, CommandKind::PlaySound, {1, 2, 0}, false}},
       WalkStop::UnknownOpcode, 3},
      {"so does 0", LevelWithBlocks({{3, 0, 5, 1, 1}}, {3}), {{0, CommandKind::EmptyHands, {}, false}}, WalkStop::UnknownOpcode, 1},
      {"operands past the stream's end", LevelWithBlocks({{5, 1, 2, 1, 3}}, {2}), {{0, CommandKind::PlaySound, {1, 2, 0}, false}},
       WalkStop::OperandsOutside, 3},
      {"commands past the declared ones", LevelWithBlocks({{4, 5, 1, 2}, {}}, {1, 0}),
       {{0, CommandKind::Kill, {}, false}, {1, CommandKind::PlaySound, {1, 2, 0}, true}}},
      {"no declared commands, whatever the words", LevelWithBlocks({{5, 1, 2}}, {0}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BlockWalk walk = WalkBlock(c.level, 0);
    EXPECT_EQ(ReadOf(walk), c.expected);
    EXPECT_EQ(walk.Stop, c.stop);
    EXPECT_EQ(walk.StopPosition, c.stopAt);
    // Damaged: the walk ended early, or read past the declared commands.
    EXPECT_EQ(walk.Damaged(), c.stop != WalkStop::BlockEnd || std::any_of(c.expected.begin(), c.expected.end(),
                                                                             [](const Read& r) { return r.PastDeclared; }));
  }
  const TR2_Nivel odd = LevelWithBlocks({{7, 5, 1, 1}, {-3, 4}}, {2, 1});
  EXPECT_EQ(WalkBlock(odd, 0).StopOpcode, 7);
  EXPECT_EQ(WalkBlock(odd, 1).StopOpcode, -3);
  EXPECT_TRUE(WalkBlock(LevelWithBlocks({{5, 1, 1}}), 3).Commands.empty());
}

// Insert, change and remove by address: the later blocks move with the
// words, the counts follow, and undoing each edit by another gives the
// level back exactly.
TEST(AnimCommands, EditsByAddressMoveTheLaterBlocks) {
  const std::vector<std::vector<int16_t>> blocks = {{5, 1, 1}, {1, 10, 20, 30, 6, 2, 7, 4}, {}, {5, 4, 4}};
  const TR2_Nivel start = LevelWithBlocks(blocks);
  const AnimCommand jump{CommandKind::JumpVelocity, {-40, 12, 0}};

  for (int32_t index = 0; index <= 3; ++index) {
    SCOPED_TRACE(index);
    TR2_Nivel level = start;
    ASSERT_TRUE(InsertCommand(level, 1, index, jump));
    auto model = blocks;
    const size_t at[] = {0, 4, 7, 8};
    model[1].insert(model[1].begin() + static_cast<long>(at[index]), {2, -40, 12});
    ExpectContiguous(level, model);
    EXPECT_EQ(level.Animations[1].NumAnimCommands, 4);
    EXPECT_EQ(CommandAt(level, {1, index})->Command, jump);
    ASSERT_TRUE(RemoveCommand(level, {1, index}));
    EXPECT_EQ(level.AnimCommands, start.AnimCommands);
    EXPECT_EQ(level.Animations[3].AnimCommand, start.Animations[3].AnimCommand);
  }

  // A change to another kind takes its length: the effect (3 words)
  // becomes a move origin (4) and back.
  TR2_Nivel level = start;
  const AnimCommand move{CommandKind::MoveOrigin, {1, 2, 3}};
  ASSERT_TRUE(ChangeCommand(level, {1, 1}, move));
  auto model = blocks;
  model[1] = {1, 10, 20, 30, 1, 1, 2, 3, 4};
  ExpectContiguous(level, model);
  ASSERT_TRUE(ChangeCommand(level, {1, 1}, {CommandKind::Effect, {2, 7, 0}}));
  ExpectContiguous(level, blocks);
  // One of the same length rewrites its words in place.
  ASSERT_TRUE(ChangeCommand(level, {0, 0}, {CommandKind::Effect, {9, 8, 0}}));
  model = blocks;
  model[0] = {6, 9, 8};
  ExpectContiguous(level, model);
}

TEST(AnimCommands, EditsRefuseWhatTheGameDoesNotRead) {
  // One declared command, then a command past it; then a block whose walk
  // stops at an unknown opcode before its two declared commands are read.
  const TR2_Nivel start = LevelWithBlocks({{4, 5, 1, 2}, {3, 9, 4}, {5, 1, 1}}, {1, 2, 1});
  TR2_Nivel level = start;
  EXPECT_FALSE(RemoveCommand(level, {0, 1}));
  EXPECT_FALSE(ChangeCommand(level, {0, 1}, {CommandKind::Kill, {}}));
  EXPECT_FALSE(RemoveCommand(level, {0, 2}));
  EXPECT_FALSE(InsertCommand(level, 0, 2, {CommandKind::Kill, {}}));
  EXPECT_FALSE(InsertCommand(level, 1, 1, {CommandKind::Kill, {}}));  // where the game's commands end is not known
  EXPECT_FALSE(InsertCommand(level, 1, -1, {CommandKind::Kill, {}}));
  EXPECT_FALSE(RemoveCommand(level, {7, 0}));
  EXPECT_EQ(level.AnimCommands, start.AnimCommands);
  // The end of the game's commands in the first block lies before the
  // words past them; a command the walk read before the stop is editable.
  ASSERT_TRUE(InsertCommand(level, 0, 1, {CommandKind::EmptyHands, {}}));
  ExpectContiguous(level, {{4, 3, 5, 1, 2}, {3, 9, 4}, {5, 1, 1}});
  EXPECT_TRUE(InsertCommand(level, 1, 0, {CommandKind::Kill, {}}));
  EXPECT_TRUE(RemoveCommand(level, {1, 1}));
  ExpectContiguous(level, {{4, 3, 5, 1, 2}, {4, 9, 4}, {5, 1, 1}});

  // A later block that starts before the words that move (blocks out of
  // order) refuses the move.
  TR2_Nivel crossed = LevelWithBlocks({{5, 1, 1, 5, 2, 2}, {}, {5, 3, 3}});
  crossed.Animations[2].AnimCommand = 1;
  EXPECT_FALSE(RemoveCommand(crossed, {0, 0}));
  EXPECT_FALSE(InsertCommand(crossed, 0, 0, {CommandKind::Kill, {}}));
  EXPECT_FALSE(ChangeCommand(crossed, {0, 0}, {CommandKind::MoveOrigin, {}}));
  EXPECT_TRUE(ChangeCommand(crossed, {0, 0}, {CommandKind::Effect, {1, 1, 0}}));  // in place: nothing moves
}

}  // namespace
