// The game folder as the window holds it: each change reported, levels
// read again by path, and the backup set of Apply to Levels merged, kept
// on disk and emptied as levels are put back.
#include "model/folder_document.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "anim/cue_edit.h"
#include "support/cue_level.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(FolderDocument, ReportsEachChangeAndKeepsTheFirstPreviousBytes) {
  TempDir dir, cache;
  ::setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
  const std::vector<uint8_t> bytes = CueLevelBytes(2);
  const std::vector<std::string> paths = {dir.File("a.tr2"), dir.File("b.tr2")};
  for (const std::string& p : paths) WriteBytes(p, bytes);

  FolderDocument folder;
  EXPECT_TRUE(folder.Backup().empty());
  std::vector<FolderChange> heard;
  folder.Subscribe([&](FolderChange c) { heard.push_back(c); });
  folder.Open(dir.Path());
  for (const std::string& p : paths) folder.AddLevel(ScanLevel(p));
  folder.EndScan(true);
  EXPECT_EQ(heard, (std::vector<FolderChange>{FolderChange::Opened, FolderChange::LevelsRead, FolderChange::LevelsRead,
                                              FolderChange::ScanEnded}));
  EXPECT_TRUE(folder.Complete());
  ASSERT_EQ(folder.Levels().size(), 2u);

  // Two carries to a.tr2: the backup set keeps its bytes from before the
  // first, and the level is read again each time.
  TR2_Nivel from = CueLevel(2);
  ASSERT_TRUE(ReplaceCue(from, BusyState(from), Game::TR2, 0, 1, Condition::Land));
  for (int sound : {1, 7}) {
    ASSERT_TRUE(ReplaceCue(from, BusyState(from), Game::TR2, 0, static_cast<int16_t>(sound), Condition::Land));
    std::vector<CarryTarget> targets = ReadCarryTargets({paths[0]}, from, Game::TR2, 1, 3);
    heard.clear();
    EXPECT_EQ(folder.TakeCarry(CarryToFolder(from, targets, false, false, {})), "");
    EXPECT_EQ(heard, (std::vector<FolderChange>{FolderChange::Backup, FolderChange::LevelsRead}));
  }
  ASSERT_EQ(folder.Backup().size(), 1u);
  EXPECT_EQ(folder.Backup()[0].Bytes, bytes);
  EXPECT_EQ(folder.Levels()[0].Stamp, StampOf(paths[0])) << "read again as written";

  // A later run finds the set kept, and reads a copy's bytes only when it
  // puts the level back.
  FolderDocument later;
  ASSERT_EQ(later.Backup().size(), 1u);
  EXPECT_TRUE(later.Backup()[0].Bytes.empty());
  EXPECT_EQ(BytesOf(later.Backup()[0]), bytes);
  later.TakeRestore(RestoreFolder(later.Backup(), {}));
  EXPECT_TRUE(later.Backup().empty());
  EXPECT_TRUE(FolderDocument().Backup().empty());
  EXPECT_EQ(ReadBytes(paths[0]), bytes);
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
