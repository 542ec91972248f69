// A game's folder of levels read as the Levels panel reads it: each level
// file once, keeping what comparing its cues needs.
#include "model/game_folder.h"

#include <gtest/gtest.h>

#include <atomic>

#include "anim/cue_compare.h"
#include "level/embedded_data.h"
#include "level/level_layout.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// A folder read as the Levels panel reads it: each level file once, with
// its game and problem count, a file that is no level told why; a cancel
// stops before the next file.
TEST(GameFolder, ScanReadsEachLevelFileAndStopsWhenCancelled) {
  TempDir dir;
  WriteBytes(dir.File("a.tr2"), CueLevelBytes(2));
  WriteBytes(dir.File("B.PHD"), CueLevelBytes(1));
  WriteBytes(dir.File("c.tub"), {'n', 'o', 't', ' ', 'a', ' ', 'l', 'e', 'v', 'e', 'l'});
  WriteBytes(dir.File("notes.txt"), {'h', 'i'});
  std::atomic<bool> cancel = false;
  std::vector<size_t> reported;
  const std::vector<FolderLevel> levels = ScanFolder(dir.Path(), cancel, [&](const FolderLevel&, size_t i, size_t n) {
    reported.push_back(i);
    EXPECT_EQ(n, 3u);
  });
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(reported, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(FileNamePart(levels[0].Path), "B.PHD");
  EXPECT_EQ(levels[0].Layout(), Game::TR1);
  EXPECT_EQ(levels[1].Layout(), Game::TR2);
  EXPECT_EQ(levels[1].Size, CueLevelBytes(2).size());
  EXPECT_EQ(levels[1].Problems, 2);  // its cue on its animation's first frame, and the one a frame before it starts
  EXPECT_FALSE(levels[2].File);
  EXPECT_NE(levels[2].Refused.find("c.tub is not a level of TR1, TR2 or TR3"), std::string::npos) << levels[2].Refused;
  // What is kept of a level is enough to compare its cues.
  const TR2_Nivel full = CueLevel(2);
  EXPECT_EQ(CompareAnimation(full, 1, 3, levels[1].File->Level).Standing, AnimationStanding::Same);

  // Cancelled after the first file: the others are not read.
  const std::vector<FolderLevel> first = ScanFolder(dir.Path(), cancel, [&](const FolderLevel&, size_t, size_t) { cancel = true; });
  EXPECT_EQ(first.size(), 1u);
}

// A level whose sounds are embedded for TRX keeps them in the folder
// without their WAV images: the IDs it defines, past the classic map too.
TEST(GameFolder, ScanKeepsEmbeddedSoundsWithoutTheirImages) {
  TempDir dir;
  TR2_Nivel level = CueLevel(2);
  level.Trailing = Block(TrailerBytes(2, {.Sounds = {{.Id = 400, .Waves = {WaveImage(std::vector<uint8_t>(50000, 9))}}}}));
  WriteBytes(dir.File("embedded.tr2"), WriteLevelBytes(level, Game::TR2));
  const std::atomic<bool> cancel = false;
  const std::vector<FolderLevel> levels = ScanFolder(dir.Path(), cancel, nullptr);
  ASSERT_EQ(levels.size(), 1u);
  ASSERT_TRUE(levels[0].File);
  const TR2_Nivel& kept = levels[0].File->Level;
  EXPECT_TRUE(SoundDefined(kept, Game::TR2, 400));
  EXPECT_EQ(LevelSounds(kept, Game::TR2).back().Samples, 1);
  EXPECT_TRUE(kept.Trailing.empty());
  EXPECT_FALSE(kept.Embedded->Payload);
  EXPECT_TRUE(kept.Embedded->Sounds[0].Samples[0].Wave.empty());
}

}  // namespace
