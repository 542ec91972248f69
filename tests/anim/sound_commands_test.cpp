#include "anim/sound_commands.h"

#include <gtest/gtest.h>

#include <random>

#include "level/level_io.h"
#include "support/temp_dir.h"
#include "support/read_level.h"
#include "support/command_blocks.h"

namespace halvesk {
void PrintTo(const SoundCommandEntry& e, std::ostream* os) {
  *os << "{pos " << e.Position << ", sound " << e.SoundID << ", frame " << e.Frame << ", land " << e.Land
      << ", water " << e.Water << "}";
}
}  // namespace halvesk

using namespace halvesk;
using namespace halvesk::testing;

namespace {

std::vector<SoundCommandEntry> Collect(const TR2_Nivel& level, EditorState& state, int32_t animation) {
  state.CurrentAnimation = animation;
  CollectSoundCommands(level, state);
  return std::vector<SoundCommandEntry>(state.SoundCommands.begin(), state.SoundCommands.begin() + state.NumSoundCommands);
}

TEST(SoundCommands, WalkStepsByOpcodeAndListsSoundCommands) {
  // The mixed block, after a three-word block of another animation.
  TR2_Nivel level = LevelWithBlocks({{5, 1, 1}, {1, 10, 20, 30, 5, 10, 0x4005, 3, 6, 2, 7, 5, 12, int16_t(0x8002)}, {}});
  EditorState state;
  EXPECT_EQ(Collect(level, state, 1),
            (std::vector<SoundCommandEntry>{{7, 5, 10, 0x4000, 0, false, 1}, {14, 2, 12, 0, -32768, false, 4}}));
}

TEST(SoundCommands, WalkEdgeCases) {
  struct Case {
    const char* what;
    std::vector<std::vector<int16_t>> blocks;
    std::vector<uint16_t> counts;
    std::vector<SoundCommandEntry> expected;
  };
  const Case cases[] = {
      {"bit 13 is not part of the sound", {{5, 3, 0x2007}}, {}, {{0, 7, 3, 0, 0}}},
      {"an opcode outside the six ends the walk", {{5, 4, 0x0009, 14, 5, 8, 0x4001}}, {2}, {{0, 9, 4, 0, 0}}},
      {"an empty block lists nothing", {{}, {5, 1, 1}}, {}, {}},
      {"NumAnimCommands 0 lists nothing even over words", {{5, 1, 1}, {}}, {0, 0}, {}},
      {"operands past the stream's end end the walk", {{5, 1, 2, 5, 3}}, {2}, {{0, 2, 1, 0, 0}}},
      {"both flags read as both", {{5, 2, int16_t(0xC003)}}, {}, {{0, 3, 2, 0x4000, -32768}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TR2_Nivel level = LevelWithBlocks(c.blocks, c.counts);
    EditorState state;
    EXPECT_EQ(Collect(level, state, 0), c.expected);
  }

  // A block whose end lies before its start lists nothing.
  TR2_Nivel level = LevelWithBlocks({{5, 1, 1}, {5, 2, 2}});
  level.Animations[1].AnimCommand = 0;
  EditorState state;
  level.Animations[0].AnimCommand = 3;
  EXPECT_TRUE(Collect(level, state, 0).empty());

  // Every command of a long block is listed, not only the first twenty.
  std::vector<int16_t> many;
  for (int i = 0; i < 50; ++i) many.insert(many.end(), {5, int16_t(i), 1});
  TR2_Nivel big = LevelWithBlocks({many});
  EXPECT_EQ(Collect(big, state, 0).size(), 50u);
}

TEST(SoundCommands, AnimationCountOf) {
  TR2_Nivel level;
  level.NumAnimations = 20;
  auto withStarts = [&](std::vector<uint16_t> starts) {
    level.Moveables.clear();
    for (uint16_t s : starts) level.Moveables.push_back(TR2_Moveable{.Animation = s});
    level.NumMoveables = static_cast<uint32_t>(starts.size());
  };
  withStarts({0, 0xFFFF, 0xFFFF, 5, 0xFFFF, 12, 0xFFFF, 0xFFFF});
  const int32_t expected[] = {5, 0, 0, 7, 0, 8, 0, 0};
  for (int m = 0; m < 8; ++m) EXPECT_EQ(AnimationCountOf(level, m), expected[m]) << m;

  withStarts({3, 9});  // the last moveable runs to the end
  EXPECT_EQ(AnimationCountOf(level, 1), 11);
  withStarts({9, 3});  // runs that do not ascend give a negative count
  EXPECT_EQ(AnimationCountOf(level, 0), -6);
  withStarts({40000, 0xFFFF});  // indices past 32767 count as plain numbers
  level.NumAnimations = 40010;
  EXPECT_EQ(AnimationCountOf(level, 0), 10);
  EXPECT_FALSE(AnimationRunDamaged(level, 0));

  // A damaged order (the next moveable's first animation far past the
  // level's) never counts animations the level does not have, and says so.
  level.NumAnimations = 20;
  withStarts({0, 0x7000, 0xFFFF, 0x7010, 0x7020});
  EXPECT_EQ(AnimationCountOf(level, 0), 20);
  EXPECT_TRUE(AnimationRunDamaged(level, 0));
  EXPECT_EQ(AnimationCountOf(level, 1), 0);
  EXPECT_TRUE(AnimationRunDamaged(level, 1));
  EXPECT_FALSE(AnimationRunDamaged(level, 2));
  withStarts({0, 12});
  EXPECT_FALSE(AnimationRunDamaged(level, 0));
  EXPECT_FALSE(AnimationRunDamaged(level, 1));
}


TEST(SoundCommands, FrameCountOf) {
  TR2_Nivel level = LevelWithBlocks({{}, {}});
  EditorState state;
  level.Animations[1].FrameStart = level.Animations[1].FrameEnd = 7;
  state.CurrentAnimation = 1;
  EXPECT_EQ(FrameCountOf(level, state), 1);
  level.Animations[1].FrameStart = 9;
  EXPECT_EQ(FrameCountOf(level, state), -1);
  state.CurrentAnimation = 0;
  EXPECT_EQ(FrameCountOf(level, state), 10);
}

TEST(SoundCommands, AddGoesToTheEndOfTheBlock) {
  const std::vector<std::vector<int16_t>> blocks = {{5, 1, 1}, {3, 5, 2, 2}, {}, {5, 4, 4}};
  for (int32_t c : {0, 1, 2, 3}) {
    SCOPED_TRACE(c);
    TR2_Nivel level = LevelWithBlocks(blocks);
    EditorState state;
    state.CurrentAnimation = c;
    ASSERT_TRUE(AddSoundCommand(level, state, 0x4009, 42));
    auto model = blocks;
    model[static_cast<size_t>(c)].insert(model[static_cast<size_t>(c)].end(), {5, 42, 0x4009});
    ExpectContiguous(level, model);
    EXPECT_EQ(level.Animations[static_cast<size_t>(c)].NumAnimCommands, CommandsIn(blocks[static_cast<size_t>(c)]) + 1);
    // Listed under its own animation and not the next.
    auto listed = Collect(level, state, c);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back().SoundID, 9);
    EXPECT_EQ(listed.back().Frame, 42);
    if (c < 3) {
      for (const auto& e : Collect(level, state, c + 1)) EXPECT_NE(e.Frame, 42);
    }
  }
}

TEST(SoundCommands, AddThenDeleteRestoresEverything) {
  const std::vector<std::vector<int16_t>> blocks = {{5, 1, 1}, {5, 2, 2, 1, 0, 0, 0}, {}, {5, 4, 4}};
  for (int32_t c : {0, 1, 2, 3}) {
    TR2_Nivel level = LevelWithBlocks(blocks);
    const TR2_Nivel before = level;
    EditorState state;
    state.CurrentAnimation = c;
    ASSERT_TRUE(AddSoundCommand(level, state, 0x0011, 7));
    auto listed = Collect(level, state, c);
    ASSERT_TRUE(DeleteSoundCommand(level, state, static_cast<int32_t>(listed.size()) - 1));
    ExpectContiguous(level, blocks);
    for (size_t k = 0; k < blocks.size(); ++k)
      EXPECT_EQ(level.Animations[k].NumAnimCommands, before.Animations[k].NumAnimCommands);
  }
}

TEST(SoundCommands, DeleteTheStreamsLastCommandOnlyShortensIt) {
  TR2_Nivel level = LevelWithBlocks({{5, 1, 1}, {5, 2, 2, 5, 3, 3}}, {1, 2});
  EditorState state;
  Collect(level, state, 1);
  ASSERT_TRUE(DeleteSoundCommand(level, state, 1));
  ExpectContiguous(level, {{5, 1, 1}, {5, 2, 2}});
  EXPECT_EQ(level.Animations[1].NumAnimCommands, 1);
}

TEST(SoundCommands, ReplaceAndUpdateTouchOnlyTheirWords) {
  TR2_Nivel level = LevelWithBlocks({{5, 1, 1}, {5, 2, 0x2002}, {5, 3, 3}});
  EditorState state;
  Collect(level, state, 1);
  ASSERT_TRUE(ReplaceSoundCommand(level, state, 0, int16_t(0x8005)));
  ExpectContiguous(level, {{5, 1, 1}, {5, 2, int16_t(0x8005)}, {5, 3, 3}});
  ASSERT_TRUE(UpdateSoundCommand(level, state, 0, 0x4006, 9));
  ExpectContiguous(level, {{5, 1, 1}, {5, 9, 0x4006}, {5, 3, 3}});
  // The two stores of an update, one at a time.
  ASSERT_TRUE(StoreSoundWord(level, state, 0, 0x0001));
  ExpectContiguous(level, {{5, 1, 1}, {5, 9, 0x0001}, {5, 3, 3}});
  ASSERT_TRUE(StoreFrame(level, state, 0, 4));
  ExpectContiguous(level, {{5, 1, 1}, {5, 4, 0x0001}, {5, 3, 3}});
  EXPECT_EQ(level.Animations[1].NumAnimCommands, 1);
}

TEST(SoundCommands, StaleOrMissingEntriesAreRefused) {
  TR2_Nivel level = LevelWithBlocks({{5, 1, 1, 5, 2, 2}, {5, 3, 3}}, {2, 1});
  EditorState state;
  Collect(level, state, 0);
  ASSERT_TRUE(DeleteSoundCommand(level, state, 0));
  const TR2_Nivel after = level;
  // Row 0 was collected before the delete: its position now names other words.
  EXPECT_FALSE(DeleteSoundCommand(level, state, 0));
  EXPECT_FALSE(ReplaceSoundCommand(level, state, 0, 9));
  EXPECT_EQ(level.AnimCommands, after.AnimCommands);
  Collect(level, state, 0);
  EXPECT_FALSE(ReplaceSoundCommand(level, state, 1, 9)) << "no such row";
  state.CurrentAnimation = 1;  // entries of another animation
  EXPECT_FALSE(DeleteSoundCommand(level, state, 0));
  EXPECT_EQ(level.AnimCommands, after.AnimCommands);
}

TEST(SoundCommands, AddRefusesWhatSixteenBitOffsetsCannotHold) {
  TR2_Nivel level = LevelWithBlocks({{5, 1, 1}, {5, 2, 2}});
  level.AnimCommands.resize(0xFFFE, 3);
  level.Animations[1].AnimCommand = 0xFFFD;
  level.AnimCommands[0xFFFD] = 4;
  level.NumAnimCommandWords = 0xFFFE;
  const TR2_Nivel before = level;
  EditorState state;
  state.CurrentAnimation = 0;
  EXPECT_FALSE(AddSoundCommand(level, state, 1, 1));
  EXPECT_EQ(level.AnimCommands, before.AnimCommands);
  EXPECT_EQ(level.Animations[1].AnimCommand, 0xFFFD);
  state.CurrentAnimation = 1;  // the last block may grow past it
  EXPECT_TRUE(AddSoundCommand(level, state, 1, 1));
}

// Blocks out of order: an edit that would move a block it cannot move
// consistently is refused and changes nothing (it used to wrap the later
// index to 0xFFFD on delete, and to put an add at word 0).
TEST(SoundCommands, EditsRefuseBlocksOutOfOrder) {
  struct Case {
    const char* what;
    std::vector<uint16_t> starts;  // AnimCommand of animations 0, 1, 2
    int32_t animation;
    bool deleting;
  };
  const Case cases[] = {
      {"delete, a later block below 3", {0, 6, 1}, 0, true},
      {"delete, a later block inside the command", {0, 3, 4}, 1, true},
      {"add, next block before this one", {3, 0, 6}, 0, false},
      {"add, a later block before the insertion point", {0, 3, 1}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TR2_Nivel level = LevelWithBlocks({{5, 1, 1}, {5, 2, 2}, {5, 3, 3}});
    for (size_t k = 0; k < 3; ++k) level.Animations[k].AnimCommand = c.starts[k];
    const TR2_Nivel before = level;
    EditorState state;
    state.CurrentAnimation = c.animation;
    CollectSoundCommands(level, state);
    if (c.deleting) {
      ASSERT_GE(state.NumSoundCommands, 1);
      EXPECT_FALSE(DeleteSoundCommand(level, state, 0));
    } else {
      EXPECT_FALSE(AddSoundCommand(level, state, 1, 1));
    }
    EXPECT_EQ(level.AnimCommands, before.AnimCommands);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(level.Animations[k].AnimCommand, c.starts[k]);
    EXPECT_EQ(level.Animations[static_cast<size_t>(c.animation)].NumAnimCommands,
              before.Animations[static_cast<size_t>(c.animation)].NumAnimCommands);
  }
}

// Random edits against a simple model of the blocks.
TEST(SoundCommands, RandomEditsKeepBlocksContiguous) {
  std::mt19937 rng(1234);
  std::vector<std::vector<int16_t>> model = {{5, 1, 1}, {}, {1, 0, 0, 0, 5, 2, 2}, {3}, {}, {5, 9, 9}};
  std::vector<uint16_t> counts = {1, 0, 2, 1, 0, 1};
  TR2_Nivel level = LevelWithBlocks(model, counts);
  EditorState state;
  for (int step = 0; step < 400; ++step) {
    const int32_t c = static_cast<int32_t>(rng() % model.size());
    auto listed = Collect(level, state, c);
    auto& block = model[static_cast<size_t>(c)];
    const int op = static_cast<int>(rng() % 3);
    if (op == 0 || listed.empty()) {
      const auto word = static_cast<int16_t>(rng() % 0x2000);
      const auto frame = static_cast<int16_t>(rng() % 100);
      ASSERT_TRUE(AddSoundCommand(level, state, word, frame));
      block.insert(block.end(), {5, frame, word});
      counts[static_cast<size_t>(c)]++;
    } else {
      const auto row = static_cast<int32_t>(rng() % listed.size());
      const size_t at = static_cast<size_t>(listed[static_cast<size_t>(row)].Position -
                                            level.Animations[static_cast<size_t>(c)].AnimCommand);
      if (op == 1) {
        ASSERT_TRUE(DeleteSoundCommand(level, state, row));
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(at), block.begin() + static_cast<std::ptrdiff_t>(at) + 3);
        counts[static_cast<size_t>(c)]--;
      } else {
        ASSERT_TRUE(UpdateSoundCommand(level, state, row, 0x4003, 77));
        block[at + 1] = 77;
        block[at + 2] = 0x4003;
      }
    }
    ExpectContiguous(level, model);
    for (size_t k = 0; k < model.size(); ++k) ASSERT_EQ(level.Animations[k].NumAnimCommands, counts[k]);
    if (HasFailure()) return;
  }
}

// A stream grown past 32767 words lists and edits above that position, and
// saves and loads again with every word.
TEST(SoundCommands, StreamPast32767Words) {
  std::vector<int16_t> filler(40000, 3);
  TR2_Nivel level = LevelWithBlocks({filler, {5, 1, 1}});
  EditorState state;
  auto listed = Collect(level, state, 1);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Position, 40000);
  ASSERT_TRUE(AddSoundCommand(level, state, 0x0022, 5));
  listed = Collect(level, state, 1);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].Position, 40003);
  ASSERT_TRUE(UpdateSoundCommand(level, state, 1, 0x0023, 6));
  ASSERT_TRUE(DeleteSoundCommand(level, state, 0));

  // Through a whole level file: the minimal fixture of a TR2 level with this stream.
  level.Version = 0x2D;
  TempDir dir;
  SaveLevel(level, dir.File("big.tr2"), Game::TR2);
  TR2_Nivel loaded;
  ASSERT_EQ(ReadLevelInto(loaded, dir.File("big.tr2")), 2);
  EXPECT_EQ(loaded.AnimCommands, level.AnimCommands);
  listed = Collect(loaded, state, 1);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], (SoundCommandEntry{40000, 0x23, 6, 0, 0}));
}

}  // namespace

namespace {

// A block that runs on past its declared commands (a damaged level: one
// command declared, its block running into other data): the rows read from
// past them are marked, never edited, and a delete or an add changes exactly
// the cue it names.
TEST(SoundCommands, RowsPastTheDeclaredCommandsAreDamagedAndUntouched) {
  const std::vector<std::vector<int16_t>> blocks = {{5, 1, 326, 5, 32517, 505, 5, -430, 5, 5, -430, 5}, {5, 2, 2}};
  TR2_Nivel level = LevelWithBlocks(blocks, {1, 1});
  EditorState state;
  const auto listed = Collect(level, state, 0);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_FALSE(listed[0].Damaged);
  for (size_t i = 1; i < listed.size(); ++i) EXPECT_TRUE(listed[i].Damaged) << i;
  const TR2_Nivel before = level;
  for (int32_t row : {1, 2, 3}) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(DeleteSoundCommand(level, state, row));
    EXPECT_FALSE(ReplaceSoundCommand(level, state, row, 7));
    EXPECT_FALSE(UpdateSoundCommand(level, state, row, 7, 3));
    EXPECT_EQ(level.AnimCommands, before.AnimCommands);
    EXPECT_EQ(level.Animations[0].NumAnimCommands, 1);
  }
  // An add goes right after the declared command, where the game reads it;
  // the damaged words follow it unchanged.
  ASSERT_TRUE(AddSoundCommand(level, state, 9, 4));
  EXPECT_EQ(level.Animations[0].NumAnimCommands, 2);
  auto model = blocks;
  model[0].insert(model[0].begin() + 3, {5, 4, 9});
  ExpectContiguous(level, model);
  const auto after = Collect(level, state, 0);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_FALSE(after[1].Damaged);
  EXPECT_EQ(after[1].SoundID, 9);
  // Deleting the real cue removes it alone.
  ASSERT_TRUE(DeleteSoundCommand(level, state, 0));
  model[0].erase(model[0].begin(), model[0].begin() + 3);
  ExpectContiguous(level, model);
  EXPECT_EQ(level.Animations[0].NumAnimCommands, 1);
  EXPECT_EQ(Collect(level, state, 0)[0].SoundID, 9);
}

}  // namespace
