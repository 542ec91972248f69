/*
 * Lays blocks of animation commands end to end in one word stream, points each animation at its
 * own block, and compares a level's stream with the blocks a test expects. Counts come from the
 * operand numbers in the command rules unless a test passes its own.
 */
#include "support/command_blocks.h"

#include <gtest/gtest.h>

#include "anim/anim_commands.h"

namespace halvesk::testing {

uint16_t CommandsIn(const std::vector<int16_t>& block) {
  uint16_t n = 0;
  for (size_t i = 0; i < block.size(); ++n) {
    const CommandKindRule* rule = RuleOfOpcode(block[i]);
    // Without a rule the command's length is unknown, so the walk cannot go on; break skips ++n,
    // leaving the unknown opcode uncounted.
    if (!rule) break;
    i += static_cast<size_t>(1 + rule->Operands);
  }
  return n;
}

TR2_Nivel LevelWithBlocks(const std::vector<std::vector<int16_t>>& blocks, std::vector<uint16_t> commands) {
  TR2_Nivel level;
  for (size_t k = 0; k < blocks.size(); ++k) {
    TR2_Animation a;
    a.AnimCommand = static_cast<uint16_t>(level.AnimCommands.size());
    a.NumAnimCommands = k < commands.size() ? commands[k] : CommandsIn(blocks[k]);
    a.FrameStart = static_cast<uint16_t>(100 * k);
    a.FrameEnd = static_cast<uint16_t>(100 * k + 9);
    level.Animations.push_back(a);
    level.AnimCommands.insert(level.AnimCommands.end(), blocks[k].begin(), blocks[k].end());
  }
  level.NumAnimations = static_cast<uint32_t>(blocks.size());
  level.NumAnimCommandWords = static_cast<uint32_t>(level.AnimCommands.size());
  return level;
}

void ExpectContiguous(const TR2_Nivel& level, const std::vector<std::vector<int16_t>>& model) {
  ASSERT_EQ(level.NumAnimations, model.size());
  std::vector<int16_t> flat;
  for (size_t k = 0; k < model.size(); ++k) {
    // Before the append, flat's size is the word index where block k must start.
    EXPECT_EQ(level.Animations[k].AnimCommand, flat.size()) << "animation " << k;
    flat.insert(flat.end(), model[k].begin(), model[k].end());
  }
  EXPECT_EQ(level.NumAnimCommandWords, flat.size());
  EXPECT_EQ(std::vector<int16_t>(level.AnimCommands.begin(), level.AnimCommands.begin() + level.NumAnimCommandWords), flat);
}

}  // namespace halvesk::testing
