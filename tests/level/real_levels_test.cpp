// Every real level of the three games loads with the version its first word
// names and saves back byte-identical. Skips when the shared folder is absent.
#include <gtest/gtest.h>

#include <filesystem>

#include "anim/cue_list.h"
#include "anim/sound_commands.h"
#include "level/level_io.h"
#include "level/embedded_data.h"
#include "level/level_layout.h"
#include "sound/sound_table.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "support/read_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(RealLevels, LoadAndSaveByteIdentical) {
  std::vector<std::string> levels = RealLevels();
  if (levels.empty()) GTEST_SKIP() << "no real levels in " << HALVESK_LEVELS_DIR;
  for (const std::string& original : levels) {
    SCOPED_TRACE(original);
    TempDir dir;
    std::string path = dir.File(std::filesystem::path(original).filename().string());
    std::filesystem::copy_file(original, path);
    const std::vector<uint8_t> bytes = ReadBytes(path);

    TR2_Nivel level;
    int game = ReadLevelInto(level, path);
    EXPECT_EQ(game, ClassifyVersion(VersionWordOf(bytes)).GameVersion);
    ASSERT_GT(game, 0);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_TRUE(level.Trailing.empty()) << "these levels end at their last sample index";

    SaveLevel(level, path, *GameOf(game));
    EXPECT_EQ(ReadBytes(path), bytes);
  }
}

// A level read for its records alone (the folder's scan, compare) holds the
// same cues, moveables and sound table as one read whole, and its blocks
// (textiles, samples) empty; a level in a ZLIB container the same.
TEST(RealLevels, ReadOfTheRecordsKeepsEverythingButTheBlocks) {
  std::vector<std::string> levels = RealLevels();
  if (levels.empty()) GTEST_SKIP() << "no real levels in " << HALVESK_LEVELS_DIR;
  for (const std::string& path : levels) {
    SCOPED_TRACE(path);
    const LevelFile whole = ReadLevelFile(path), records = ReadLevelFileRecords(path);
    ASSERT_TRUE(whole.Layout && records.Layout);
    const TR2_Nivel& a = whole.Level;
    const TR2_Nivel& b = records.Level;
    EXPECT_EQ(a.NumTextiles, b.NumTextiles);
    EXPECT_TRUE(b.Textile8.empty() && b.Samples.empty() && b.MeshData.empty());
    EXPECT_EQ(a.NumRooms, b.NumRooms);
    EXPECT_EQ(a.AnimCommands, b.AnimCommands);
    EXPECT_EQ(a.NumAnimations, b.NumAnimations);
    EXPECT_EQ(a.NumMoveables, b.NumMoveables);
    EXPECT_EQ(a.SoundMapTR1, b.SoundMapTR1);
    EXPECT_EQ(a.SoundMapTR2, b.SoundMapTR2);
    EXPECT_EQ(a.NumSamples, b.NumSamples);
    EXPECT_EQ(a.SampleIndices, b.SampleIndices);
    EXPECT_EQ(a.Trailing, b.Trailing);
    EXPECT_EQ(ListCues(a).size(), ListCues(b).size());
  }
}

// Every real level given sounds embedded for TRX in code (Tomb Editor's
// way: the first cue's sound and one past the classic map, each with a WAV
// of its own) reads them back with its classic part unchanged, defines them
// for its cues, saves them back byte for byte, and edits them with the
// classic part left alone.
TEST(RealLevels, EmbeddedSoundsAddedInCodeReadAndSave) {
  std::vector<std::string> levels = RealLevels();
  if (levels.empty()) GTEST_SKIP() << "no real levels in " << HALVESK_LEVELS_DIR;
  for (const std::string& original : levels) {
    SCOPED_TRACE(original);
    const LevelFile whole = ReadLevelFile(original);
    ASSERT_TRUE(whole.Layout);
    const Game game = *whole.Layout;
    const std::vector<CueRow> cues = ListCues(whole.Level);
    ASSERT_FALSE(cues.empty());
    const int16_t first = cues.front().Sound, past = static_cast<int16_t>(SoundIdCount(game) + 30);
    TR2_Nivel level = whole.Level;
    level.Trailing = Block(TrailerBytes(VersionOf(game), {.Sounds = {{.Id = first, .Volume = 1000, .Waves = {WaveImage({1, 2, 3})}},
                                                                      {.Id = past, .Waves = {WaveImage({4, 5, 6})}}},
                                                          .Edits = {7, 7, 7}}));
    TempDir dir;
    const std::string path = dir.File(std::filesystem::path(original).filename().string());
    const std::vector<uint8_t> bytes = WriteLevelBytes(level, game);
    WriteBytes(path, bytes);
    TR2_Nivel read;
    ASSERT_EQ(ReadLevelInto(read, path), VersionOf(game));
    ASSERT_TRUE(read.Embedded && !read.Embedded->Damaged());
    EXPECT_TRUE(SoundDefined(read, game, past));
    EXPECT_EQ(SettingsOfSound(read, game, first)->Volume, 1000) << "the embedded record wins";
    EXPECT_EQ(WriteLevelBytes(read, game), bytes);
    SaveLevel(read, path, game);
    EXPECT_EQ(ReadBytes(path), bytes);
    ASSERT_TRUE(SetSound(read, game, first, {.Volume = 2000}));
    const std::vector<uint8_t> edited = WriteLevelBytes(read, game);
    const size_t classic = bytes.size() - level.Trailing.size();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + static_cast<long>(classic), edited.begin())) << "the classic part as it was";
    EXPECT_EQ(SettingsOfSound(read, game, first)->Volume, 2000);
  }
}

// The games read an animation's first NumAnimCommands commands: every real
// level's blocks hold exactly that many, so none of their rows is marked
// damaged, every opcode is one of the six kinds, and every moveable's run lies within the level's animations.
TEST(RealLevels, BlocksHoldTheirDeclaredCommands) {
  std::vector<std::string> levels = RealLevels();
  if (levels.empty()) GTEST_SKIP() << "no real levels in " << HALVESK_LEVELS_DIR;
  for (const std::string& path : levels) {
    SCOPED_TRACE(path);
    const LevelFile file = ReadLevelFile(path);
    ASSERT_TRUE(file.Layout);
    const TR2_Nivel& level = file.Level;
    for (uint32_t a = 0; a < level.NumAnimations; ++a) {
      const BlockWalk walk = WalkBlock(level, static_cast<int32_t>(a));
      EXPECT_EQ(walk.Commands.size(), level.Animations[a].NumAnimCommands) << "animation " << a;
      EXPECT_EQ(walk.Stop, WalkStop::BlockEnd) << "animation " << a;
    }
    for (uint32_t m = 0; m < level.NumMoveables; ++m) EXPECT_FALSE(AnimationRunDamaged(level, static_cast<int32_t>(m))) << m;
  }
}

}  // namespace
