// Recovery files: what a save keeps comes back from one (the bytes after a
// container's stream too), and a run's live recovery is told from one left
// by a run that ended, by the lock its keeper holds.
#include "model/recovery.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "level/level_layout.h"
#include "level/zfile.h"
#include "model/level_document.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

class Recoveries : public ::testing::Test {
protected:
  void SetUp() override { ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }
  TempDir dir;
};

// A level that came in a ZLIB container with bytes after its stream: saved
// from the recovery of its edits, it is the file a save of the edits
// themselves writes, tail and all, plain or as a container.
TEST_F(Recoveries, AContainersTailComesBackWithTheEdits) {
  const std::vector<uint8_t> level = CueLevelBytes(2);
  const std::vector<uint8_t> stream = CompressBuffer(level);
  const std::string tail = "TRXJ and more";
  const auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()) + 4, static_cast<int32_t>(level.size()));
  std::vector<uint8_t> container(header.begin(), header.end());
  container.insert(container.end(), stream.begin(), stream.end());
  container.insert(container.end(), tail.begin(), tail.end());
  for (const bool asContainer : {false, true}) {
    SCOPED_TRACE(asContainer);
    const std::string path = dir.File("packed.tr2"), direct = dir.File("direct.tr2");
    WriteBytes(path, container);
    LevelDocument doc;
    ASSERT_FALSE(doc.Open(path));
    ASSERT_TRUE(doc.Edit("Retarget", -1, [](TR2_Nivel& l) {
      l.AnimCommands[0] = static_cast<int16_t>(l.AnimCommands[0] + 0);
      l.SoundMapTR2[2] = l.SoundMapTR2[5];
      return true;
    }));
    doc.SaveCopy(direct, asContainer);
    const std::string file = NewRecoveryPath(path);
    WriteRecoveryNow(file, RecoveryBytes(doc.Level(), Game::TR2, path, doc.Stamp(), 1, doc.Form() == LevelForm::Container));
    const std::optional<RecoveryInfo> info = ReadRecoveryInfo(file);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->Container);
    LevelDocument back;
    back.OpenRecovered(*info);
    EXPECT_EQ(back.Form(), LevelForm::Container);
    back.Save(asContainer);
    EXPECT_EQ(ReadBytes(path), ReadBytes(direct));
    // One whose length disagrees with its header is damaged, not read short.
    std::vector<uint8_t> cut = ReadBytes(file);
    cut.pop_back();
    WriteBytes(file, cut);
    EXPECT_THROW(ReadRecoveredLevel(*ReadRecoveryInfo(file)), std::exception);
    RemoveFile(file);
  }
}

// The keeper of a recovery holds its lock from its first write until it
// drops the file or ends; a second keeper (another window) can neither take
// it nor is it offered as abandoned. A run that is killed lets go of it.
TEST_F(Recoveries, ALiveRunsRecoveryIsNeverTakenForAbandoned) {
  const std::string level = dir.File("level.tr2");
  WriteBytes(level, CueLevelBytes(2));
  const std::vector<uint8_t> bytes = RecoveryBytes(TR2_Nivel{}, Game::TR2, level, std::nullopt, 7);
  std::string file;
  {
    RecoveryKeeper first;
    file = NewRecoveryPath(level);
    first.Keep(file, bytes);
    first.Flush();
    ASSERT_EQ(ListRecoveries(level).size(), 1u);
    EXPECT_TRUE(ListRecoveries(level)[0].Live);
    EXPECT_TRUE(first.Holds(file));
    RecoveryKeeper second;
    EXPECT_FALSE(second.Hold(file));
    EXPECT_FALSE(second.Holds(file));
  }
  // Its keeper gone (the window closed mid-edit, as a crash leaves it).
  ASSERT_EQ(ListRecoveries(level).size(), 1u);
  EXPECT_FALSE(ListRecoveries(level)[0].Live);
  {
    RecoveryKeeper adopter;
    EXPECT_TRUE(adopter.Hold(file));
    EXPECT_TRUE(ListRecoveries(level)[0].Live);
    adopter.Drop(file);
    adopter.Flush();
    EXPECT_TRUE(ListRecoveries(level).empty());
    EXPECT_FALSE(FileExists(file + kRecoveryLockSuffix));
  }

  // A run killed while it keeps a recovery.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RecoveryKeeper doomed;
    doomed.Keep(NewRecoveryPath(level), bytes);
    doomed.Flush();
    ::kill(::getpid(), SIGKILL);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<RecoveryInfo> left = ListRecoveries(level);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].Live);
  DiscardRecovery(left[0]);
  EXPECT_TRUE(ListRecoveries(level).empty());
  EXPECT_FALSE(FileExists(left[0].File + kRecoveryLockSuffix));
}

// A recovery that cannot be written is reported, each time, and the next
// write that goes through clears it.
TEST_F(Recoveries, AFailedWriteIsReported) {
  WriteBytes(dir.File("blocker"), {1});
  ::setenv("XDG_CACHE_HOME", dir.File("blocker").c_str(), 1);  // a file where the folder should be
  RecoveryKeeper keeper;
  std::vector<std::string> told;
  std::mutex m;
  keeper.SetReporter([&](const std::string& e) {
    std::lock_guard lock(m);
    told.push_back(e);
  });
  const std::string file = NewRecoveryPath(dir.File("a.tr2"));
  keeper.Keep(file, {1, 2, 3});
  keeper.Flush();
  EXPECT_FALSE(keeper.LastError().empty());
  ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
  const std::string good = NewRecoveryPath(dir.File("a.tr2"));
  keeper.Keep(good, {1, 2, 3});
  keeper.Flush();
  EXPECT_EQ(keeper.LastError(), "");
  keeper.SetReporter({});
  ASSERT_EQ(told.size(), 2u);
  EXPECT_FALSE(told[0].empty());
  EXPECT_EQ(told[1], "");
}

}  // namespace
