// Recovery files: what a save keeps comes back from one (the edits, the
// bytes after a container's stream, the sounds embedded for TRX), and a
// run's live recovery is told from one left by a run that ended, by the lock
// its keeper holds.
#include "model/recovery.h"
#include "model/sound_table_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "anim/cue_list.h"
#include "anim/sound_commands.h"
#include "level/embedded_data.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "model/level_document.h"
#include "sound/sound_table.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/read_level.h"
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


// Edits kept in a recovery file come back exactly, unsaved, under the
// level's own path and with the stamp the level had when they began (so a
// save over a level changed since is told as such); a TR1 level's sounds
// are still read from their place in the level file; a damaged recovery
// changes nothing.
TEST_F(Recoveries, KeptEditsComeBackExactly) {
  const std::string path = dir.File("level.phd");
  WriteBytes(path, CueLevelBytes(1));
  LevelDocument doc;
  ASSERT_FALSE(doc.Open(path));
  const int32_t onDisk = doc.Level().SamplesBase;
  EditorState state;
  ASSERT_TRUE(SelectAnimation(doc.Level(), state, 1, 3));
  ASSERT_TRUE(doc.Edit("Delete", state.CurrentAnimation, [&](TR2_Nivel& l) { return DeleteSoundCommand(l, state, 0); }));
  const std::string file = dir.File("kept" + std::string(kRecoverySuffix));
  WriteRecoveryNow(file, RecoveryBytes(doc.Level(), Game::TR1, path, doc.Stamp(), 1234));
  const std::optional<RecoveryInfo> info = ReadRecoveryInfo(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->LevelPath, path);
  EXPECT_EQ(info->Game, 1);
  EXPECT_EQ(info->SavedAt, 1234);
  EXPECT_EQ(info->Stamp, doc.Stamp());

  LevelDocument back;
  back.OpenRecovered(*info);
  EXPECT_EQ(back.Path(), path);
  EXPECT_TRUE(back.Unsaved());
  EXPECT_FALSE(back.ChangedOnDisk());
  EXPECT_EQ(WriteLevelBytes(back.Level(), Game::TR1), WriteLevelBytes(doc.Level(), Game::TR1));
  EXPECT_EQ(back.Level().SamplesBase, onDisk);
  back.Save();
  EXPECT_FALSE(back.Unsaved());
  EXPECT_EQ(ReadBytes(path), WriteLevelBytes(doc.Level(), Game::TR1));

  // Not a recovery, or one whose level is cut short.
  WriteBytes(dir.File("other"), {1, 2, 3});
  EXPECT_FALSE(ReadRecoveryInfo(dir.File("other")));
  std::vector<uint8_t> cut = ReadBytes(file);
  cut.resize(cut.size() / 2);
  WriteBytes(file, cut);
  EXPECT_THROW(back.OpenRecovered(*ReadRecoveryInfo(file)), std::exception);
  EXPECT_FALSE(back.Unsaved());
  EXPECT_EQ(back.Path(), path);
}

// A level with sounds embedded for TRX, its embedded record edited: the
// recovery gives back the edited data, byte for byte, and the sounds it holds.
TEST_F(Recoveries, EmbeddedSoundsComeBackWithTheEdits) {
  const std::string path = dir.File("level.tr2");
  TR2_Nivel level = CueLevel(2);
  level.Trailing = Block(TrailerBytes(2, {.Sounds = {{.Id = 400, .Waves = {WaveImage({1, 2, 3})}}}, .Edits = {5, 5}}));
  WriteBytes(path, WriteLevelBytes(level, Game::TR2));
  LevelDocument doc;
  ASSERT_FALSE(doc.Open(path));
  ASSERT_TRUE(doc.EditSounds("Sound 400 settings", [](TR2_Nivel& l) { return SetSound(l, Game::TR2, 400, {.Volume = 77}); }));
  const std::string file = dir.File("kept" + std::string(kRecoverySuffix));
  WriteRecoveryNow(file, RecoveryBytes(doc.Level(), Game::TR2, path, doc.Stamp(), 1));
  LevelDocument back;
  back.OpenRecovered(*ReadRecoveryInfo(file));
  EXPECT_TRUE(back.Level().Trailing == doc.Level().Trailing);
  ASSERT_TRUE(back.Level().Embedded);
  EXPECT_EQ(back.Level().Embedded->Sounds, doc.Level().Embedded->Sounds);
  EXPECT_EQ(SettingsOfSound(back.Level(), Game::TR2, 400)->Volume, 77);
}

// A level whose imported sounds wait to join the game's bank keeps them in
// its recovery: brought back, the document writes them with the level, so
// that it names no sample the bank lacks.
TEST_F(Recoveries, BankSamplesWaitingComeBackWithTheEdits) {
  const TestBank made = MakeTestBank(20);
  const std::string sfx = dir.File("MAIN.SFX"), path = dir.File("one.tr2");
  WriteBytes(sfx, made.Bytes);
  WriteBytes(path, CueLevelBytes(2));
  LevelDocument doc;
  ASSERT_FALSE(doc.Open(path));
  SfxIndex index;
  BankChain chain;
  BankOnDisk file;
  IndexSfxFile(index, sfx, &chain, &file);
  RunImportWavIntoBank(doc, sfx, chain, file, WaveImage(std::vector<uint8_t>(301, 50)), 9, false, {}, "Import WAV");
  const BankSamplesToWrite waiting = *doc.WaitingBankSamples();
  const std::string kept = NewRecoveryPath(path);
  WriteRecoveryNow(kept, RecoveryBytes(doc.Level(), Game::TR2, path, doc.Stamp(), 1, false, &waiting));

  LevelDocument back;
  back.OpenRecovered(*ReadRecoveryInfo(kept));
  ASSERT_TRUE(back.WaitingBankSamples());
  EXPECT_EQ(back.WaitingBankSamples()->Images, waiting.Images);
  EXPECT_EQ(back.WaitingBankSamples()->Count, 20u);
  back.Save();
  std::vector<uint8_t> grown = made.Bytes;
  grown.insert(grown.end(), waiting.Images[0].begin(), waiting.Images[0].end());
  EXPECT_EQ(ReadBytes(sfx), grown);

  std::vector<uint8_t> cut = ReadBytes(kept);
  cut.pop_back();
  WriteBytes(kept, cut);
  EXPECT_THROW(ReadRecoveredLevel(*ReadRecoveryInfo(kept)), std::exception);
  RemoveFile(kept);
}

}  // namespace
