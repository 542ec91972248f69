// Cues carried to other level files of a game: each file read and planned,
// and the write over several files that changes every one of them or none.
#include "model/game_carry.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>

#include "anim/cue_apply.h"
#include "anim/cue_edit.h"
#include "level/embedded_data.h"
#include "level/level_layout.h"
#include "model/game_folder.h"
#include "platform/errors.h"
#include "sound/sound_table.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {



// Three levels of a game and a fourth level carried from, in a folder.
struct GameFolder {
  TempDir dir;
  // The journal of a write of several levels goes to the test's own cache.
  TempDir cacheDir;
  struct Cache {
    explicit Cache(const std::string& folder) { ::setenv("XDG_CACHE_HOME", folder.c_str(), 1); }
    ~Cache() { ::unsetenv("XDG_CACHE_HOME"); }
  } cache{cacheDir.Path()};
  std::vector<uint8_t> bytes = CueLevelBytes(2);
  TR2_Nivel from = CueLevel(2);
  std::vector<std::string> paths;
  GameFolder() {
    EXPECT_TRUE(ReplaceCue(from, BusyState(from), Game::TR2, 0, 1, Condition::Land));
    for (const char* name : {"a.tr2", "b.tr2", "c.tr2"}) {
      paths.push_back(dir.File(name));
      WriteBytes(paths.back(), bytes);
    }
  }
  std::vector<CarryTarget> Targets() {
    std::vector<CarryTarget> t;
    for (const std::string& p : paths) t.push_back(ReadCarryTarget(p, from, Game::TR2, 1, 3));
    return t;
  }
};

TEST(CueCarry, WritesEveryLevelOrNone) {
  // The pieces one level is written in: each is one write.
  const size_t writes = GatherLevelBytes(CueLevel(2), Game::TR2).Pieces.size();
  struct Case {
    FileOp op;
    int err;
    size_t file;  // the file whose step fails
    std::string text;
  };
  std::vector<Case> cases;
  for (size_t file = 0; file < 3; ++file) {
    cases.push_back({FileOp::Create, ENOSPC, file, "Disk full"});
    cases.push_back({FileOp::Write, ENOSPC, file, "Disk full"});
    cases.push_back({FileOp::Sync, EIO, file, "Input/output error"});
    cases.push_back({FileOp::Rename, EACCES, file, "File access denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " fails at file " + std::to_string(c.file));
    GameFolder game;
    std::vector<CarryTarget> targets = game.Targets();
    // The levels are all staged first; then the journal (the previous bytes
    // of each, then its list) is written and put in place, and then the
    // levels are, one rename each.
    const int journalRenames = 3 + 1;
    const int skip = static_cast<int>(c.op == FileOp::Write    ? c.file * writes
                                      : c.op == FileOp::Rename ? journalRenames + c.file
                                                               : c.file);
    InjectFileFault(c.op, c.err, skip);
    try {
      WriteCarry(game.from, targets, false, false);
      ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), c.text + " (" + game.paths[c.file] + "); no file was changed");
    }
    ClearFileFaults();
    for (const std::string& p : game.paths) EXPECT_EQ(ReadBytes(p), game.bytes) << p;
    EXPECT_EQ(ListFolder(game.dir.Path()), (std::vector<std::string>{"a.tr2", "b.tr2", "c.tr2"}));
  }
}

// The last file fails, and putting the second back fails too: the message
// says so, and its previous bytes are kept beside it.
TEST(CueCarry, APutBackThatFailsKeepsThePreviousBytesBeside) {
  GameFolder game;
  std::vector<CarryTarget> targets = game.Targets();
  InjectFileFault(FileOp::Rename, EACCES, 4 + 2);  // after the journal's 4, c.tr2 is not put in place
  InjectFileFault(FileOp::Create, ENOSPC, 3 + 4);  // after 3 levels staged and the journal's 4, b.tr2 is not put back
  try {
    WriteCarry(game.from, targets, false, false);
    ADD_FAILURE() << "written";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "File access denied (" + game.paths[2] + "); " + game.paths[1] +
                                         " could not be put back as it was (Disk full (" + game.paths[1] +
                                         ")): its previous content is kept in " + game.paths[1] + ".halvesk-backup");
  }
  ClearFileFaults();
  EXPECT_EQ(ReadBytes(game.paths[0]), game.bytes);
  EXPECT_EQ(ReadBytes(game.paths[1] + ".halvesk-backup"), game.bytes);
  EXPECT_EQ(ReadBytes(game.paths[2]), game.bytes);
}

TEST(CueCarry, WrittenLevelsCanBePutBack) {
  GameFolder game;
  std::vector<CarryTarget> targets = game.Targets();
  // One level already has the cues: it is not written.
  WriteBytes(game.paths[1], WriteLevelBytes(game.from, Game::TR2));
  targets[1] = ReadCarryTarget(game.paths[1], game.from, Game::TR2, 1, 3);
  EXPECT_EQ(targets[1].Summary(), "no change");
  const std::vector<uint8_t> second = ReadBytes(game.paths[1]);
  EXPECT_EQ(WriteCarry(game.from, targets, false, false), (std::vector<size_t>{0, 2}));
  std::vector<PreviousFile> backup;
  for (const size_t i : {0, 2}) {
    const LevelFile written = ReadLevelFile(game.paths[i]);
    EXPECT_EQ(CompareAnimation(game.from, 1, 3, written.Level).Standing, AnimationStanding::Same);
    backup.push_back({game.paths[i], targets[i].Previous, StampOf(game.paths[i]), DigestOf(ReadBytes(game.paths[i]))});
  }
  EXPECT_EQ(ReadBytes(game.paths[1]), second);

  // Another program writes one of them: the other is put back, that one
  // is left as it is, and told.
  const std::vector<uint8_t> edited = ReadBytes(game.paths[2]);
  std::vector<uint8_t> changed = edited;
  changed.push_back(0);
  WriteBytes(game.paths[2], changed);
  Restored done = RestoreLevels(backup);
  EXPECT_EQ(done.PutBack, std::vector<std::string>{game.paths[0]});
  ASSERT_EQ(done.Left.size(), 1u);
  EXPECT_EQ(done.Left[0].first, game.paths[2]);
  EXPECT_NE(done.Left[0].second.find("changed on disk"), std::string::npos) << done.Left[0].second;
  EXPECT_EQ(ReadBytes(game.paths[0]), game.bytes);
  EXPECT_EQ(ReadBytes(game.paths[2]), changed);

  // Written back to the very bytes the carry wrote (under a new stamp): the
  // bytes decide, and it is put back too.
  WriteBytes(game.paths[2], edited);
  ASSERT_NE(StampOf(game.paths[2]), backup[1].Written);
  done = RestoreLevels({backup[1]});
  EXPECT_EQ(done.PutBack, std::vector<std::string>{game.paths[2]});
  EXPECT_TRUE(done.Left.empty());
  for (const std::string& p : game.paths) EXPECT_EQ(ReadBytes(p), p == game.paths[1] ? second : game.bytes);
}

// Reading, carrying and putting back tell their progress file by file, and
// stop when asked at any step before the first file is put in place, with
// no file changed; the bytes kept to put back are those the level was read
// from.
TEST(CueCarry, ProgressIsToldAndAStopChangesNoFile) {
  GameFolder game;
  std::vector<std::pair<size_t, size_t>> told;
  auto note = [&](size_t done, size_t total) {
    told.push_back({done, total});
    return true;
  };
  std::vector<CarryTarget> targets = ReadCarryTargets(game.paths, game.from, Game::TR2, 1, 3, note);
  EXPECT_EQ(told, (std::vector<std::pair<size_t, size_t>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  ASSERT_EQ(targets.size(), 3u);
  for (const CarryTarget& t : targets) EXPECT_EQ(t.Previous, game.bytes);
  EXPECT_THROW(ReadCarryTargets(game.paths, game.from, Game::TR2, 1, 3, [](size_t done, size_t) { return done < 2; }), Cancelled);

  for (size_t stopAt = 0; stopAt <= 3; ++stopAt) {
    SCOPED_TRACE(stopAt);
    std::vector<CarryTarget> again = targets;
    EXPECT_THROW(WriteCarry(game.from, again, false, false, false, [&](size_t done, size_t) { return done < stopAt; }), Cancelled);
    for (const std::string& p : game.paths) EXPECT_EQ(ReadBytes(p), game.bytes);
    EXPECT_TRUE(InterruptedWrites().empty());
  }
  told.clear();
  const std::vector<size_t> written = WriteCarry(game.from, targets, false, false, false, note);
  EXPECT_EQ(written.size(), 3u);
  EXPECT_EQ(told.back(), (std::pair<size_t, size_t>{3, 3}));

  std::vector<PreviousFile> backup;
  for (const size_t i : written)
    backup.push_back({game.paths[i], targets[i].Previous, StampOf(game.paths[i]), DigestOf(ReadBytes(game.paths[i]))});
  const std::vector<uint8_t> carried = ReadBytes(game.paths[0]);
  EXPECT_THROW(RestoreLevels(backup, [](size_t done, size_t) { return done < 3; }), Cancelled);
  for (const std::string& p : game.paths) EXPECT_EQ(ReadBytes(p), carried);
  EXPECT_EQ(RestoreLevels(backup, note).PutBack.size(), 3u);
  for (const std::string& p : game.paths) EXPECT_EQ(ReadBytes(p), game.bytes);
}

// The backup set read back by a later run holds its copies' places, not
// their bytes; kept again without the first level, the others' copies move
// to their new names with their bytes, and the first's copy goes.
TEST(CueCarry, TheKeptBackupIsReadOnlyWhenNeeded) {
  GameFolder game;
  std::vector<PreviousFile> set;
  for (size_t i = 0; i < game.paths.size(); ++i)
    set.push_back({game.paths[i], std::vector<uint8_t>(100 + i, static_cast<uint8_t>(i + 1)), std::nullopt, 0, {}});
  KeepCarryBackup(set);
  std::vector<PreviousFile> later = KeptCarryBackup();
  ASSERT_EQ(later.size(), 3u);
  for (const PreviousFile& f : later) EXPECT_TRUE(f.Bytes.empty());
  later.erase(later.begin());
  KeepCarryBackup(later);
  const std::vector<PreviousFile> again = KeptCarryBackup();
  ASSERT_EQ(again.size(), 2u);
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].Path, game.paths[i + 1]);
    EXPECT_EQ(BytesOf(again[i]), set[i + 1].Bytes);
  }
  EXPECT_EQ(FilesEndingWith(FolderPart(again[0].Kept), ".previous").size(), 2u);
}

// Cues whose sound a level lacks: carried with the sound's definition when
// asked (in the same write, every level or none), refused without; a level
// that cannot take the sound is named, and nothing is written.
TEST(CueCarry, SoundsComeWithTheCuesWhenAsked) {
  GameFolder game;
  CopySound(game.from, game.from, Game::TR2, 5, 3, false);
  ASSERT_TRUE(ReplaceCue(game.from, BusyState(game.from), Game::TR2, 0, 3, Condition::Land));
  std::vector<CarryTarget> targets = game.Targets();
  ASSERT_EQ(targets[0].Plan.UndefinedSounds, std::vector<int16_t>{3});
  EXPECT_EQ(targets[0].Plan.BringableSounds, std::vector<int16_t>{3});
  EXPECT_FALSE(targets[0].Takes(false));
  EXPECT_TRUE(targets[0].Takes(false, true));

  // b.tr2's sample indices out of the order the game loads them: it cannot
  // take the sound, and no level is written.
  {
    TR2_Nivel b = targets[1].File.Level;
    std::swap(b.SampleIndices[0], b.SampleIndices[1]);
    WriteBytes(game.paths[1], WriteLevelBytes(b, Game::TR2));
    targets[1] = ReadCarryTarget(game.paths[1], game.from, Game::TR2, 1, 3);
    try {
      WriteCarry(game.from, targets, false, false, true);
      ADD_FAILURE() << "written";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(game.paths[1] + ": the level's sample indices are not in ascending order"), std::string::npos)
          << e.what();
    }
    for (const std::string& p : {game.paths[0], game.paths[2]}) EXPECT_EQ(ReadBytes(p), game.bytes);
    WriteBytes(game.paths[1], game.bytes);
    targets = game.Targets();
  }
  EXPECT_EQ(WriteCarry(game.from, targets, false, false, true), (std::vector<size_t>{0, 1, 2}));
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(targets[i].SoundsBrought, 1);
    const LevelFile written = ReadLevelFile(game.paths[i]);
    EXPECT_TRUE(SoundDefined(written.Level, Game::TR2, 3));
    EXPECT_EQ(CompareAnimation(game.from, 1, 3, written.Level).Standing, AnimationStanding::Same);
    EXPECT_TRUE(std::is_sorted(written.Level.SampleIndices.begin(), written.Level.SampleIndices.end()));
  }
}

TEST(CueCarry, AFileChangedSinceItWasReadStopsTheWrite) {
  GameFolder game;
  std::vector<CarryTarget> targets = game.Targets();
  std::vector<uint8_t> changed = game.bytes;
  changed.push_back(0);
  WriteBytes(game.paths[2], changed);
  EXPECT_THROW(WriteCarry(game.from, targets, false, false), Exception);
  EXPECT_EQ(ReadBytes(game.paths[0]), game.bytes);
  EXPECT_EQ(ReadBytes(game.paths[2]), changed);
}

TEST(CueCarry, FilesThatAreNoLevelOfTheGameAreRefusedAlone) {
  GameFolder game;
  const std::string text = game.dir.File("notes.tr2");
  WriteBytes(text, {'h', 'e', 'l', 'l', 'o'});
  const std::string tr1 = game.dir.File("one.phd");
  WriteBytes(tr1, CueLevelBytes(1));
  EXPECT_NE(ReadCarryTarget(text, game.from, Game::TR2, 1, 3).Summary().find("not written: Error Reading File"), std::string::npos);
  EXPECT_EQ(ReadCarryTarget(tr1, game.from, Game::TR2, 1, 3).Summary(), "not written: a TR1 level, not one of TR2");
  EXPECT_EQ(ReadCarryTarget(game.dir.File("gone.tr2"), game.from, Game::TR2, 1, 3).Summary().rfind("not written: ", 0), 0u);
}

}  // namespace
