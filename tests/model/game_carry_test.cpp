// Cues carried from one level to others of its game: the plan for each
// level (what changes, what refuses it), the change itself, and the write
// over several files that changes every one of them or none.
#include "model/game_carry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "anim/cue_apply.h"
#include "anim/cue_edit.h"
#include "level/level_layout.h"
#include "platform/errors.h"
#include "support/cue_level.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TR2_Nivel LevelOf(const std::vector<uint8_t>& bytes) {
  TR2_Nivel level;
  ReadLevelBytes(bytes, Game::TR2, level);
  return level;
}

// Moveable 1's third animation (level-wide 122) chosen in level.
EditorState Busy(const TR2_Nivel& level) {
  EditorState state;
  EXPECT_TRUE(SelectAnimation(level, state, 1, 3));
  CollectSoundCommands(level, state);
  return state;
}

TEST(CueCarry, PlansSayWhatChangesAndWhatRefusesALevel) {
  const std::vector<uint8_t> bytes = CueLevelBytes(2);
  TR2_Nivel here = LevelOf(bytes);
  // The level carried from: cue 1 of animation 3 plays sound 1, and
  // animation 1 gains a cue.
  ASSERT_TRUE(ReplaceCue(here, Busy(here), Game::TR2, 0, 1, Condition::Land));
  EditorState first;
  ASSERT_TRUE(SelectAnimation(here, first, 1, 1));
  ASSERT_TRUE(AddCue(here, first, Game::TR2, 2, 7, Condition::Both));
  struct Case {
    const char* what;
    std::function<void(TR2_Nivel&)> change;
    std::optional<int32_t> animation;
    std::string summary;
    bool takes;
  };
  const Case cases[] = {
      {"one animation", [](TR2_Nivel&) {}, 3, "animation 3: 1 cue sound changed", true},
      {"every animation", [](TR2_Nivel&) {}, std::nullopt, "animation 1: 1 cue added; animation 3: 1 cue sound changed", true},
      {"nothing to change", [&](TR2_Nivel& l) { l = here; }, std::nullopt, "no change", false},
      {"the object elsewhere is still found",
       [](TR2_Nivel& l) {
         std::swap(l.Moveables[1].ObjectID, l.Moveables[2].ObjectID);
         std::swap(l.Moveables[1].Animation, l.Moveables[2].Animation);
       },
       3, "animation 3: 1 cue sound changed", true},
      {"moveable absent", [](TR2_Nivel& l) { l.Moveables[1].ObjectID = 99; }, 3, "not written: the moveable is not in this level",
       false},
      {"another frame count", [](TR2_Nivel& l) { ++l.Animations[122].FrameEnd; }, 3,
       "not written: animation 3 has another frame count", false},
      {"another frame count in an animation not asked for", [](TR2_Nivel& l) { ++l.Animations[121].FrameEnd; }, 3,
       "animation 3: 1 cue sound changed", true},
      {"the same in every animation at once", [](TR2_Nivel& l) { ++l.Animations[121].FrameEnd; }, std::nullopt,
       "not written: animation 2 has another frame count", false},
      {"damaged block", [](TR2_Nivel& l) { --l.Animations[122].NumAnimCommands; }, 3,
       "not written: animation 3 has a damaged command block", false},
      {"a sound undefined there",
       [](TR2_Nivel& l) {
         l.SoundMapTR2[1] = -1;
       },
       3, "animation 3: 1 cue sound changed; sound 1 undefined here", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TR2_Nivel there = LevelOf(bytes);
    c.change(there);
    const CarryPlan plan = PlanCarry(here, Game::TR2, there, 1, c.animation);
    CarryTarget t;
    t.Plan = plan;
    EXPECT_EQ(t.Summary(), c.summary);
    EXPECT_EQ(t.Takes(false), c.takes);
    if (!plan.CanCarry()) {
      const TR2_Nivel before = there;
      EXPECT_THROW(CarryCues(here, plan, there), ECueListing);
      EXPECT_EQ(there.AnimCommands, before.AnimCommands);
      continue;
    }
    CarryCues(here, plan, there);
    // Carried, the level's cues are those of the level carried from.
    for (int32_t a = 1; a <= 4; ++a)
      if (!c.animation || a == *c.animation) {
        EXPECT_EQ(CompareAnimation(here, 1, a, there).Standing, AnimationStanding::Same) << a;
      }
  }
}

TEST(CueCarry, AnAnimationLeftWithoutCuesLosesThemThere) {
  const std::vector<uint8_t> bytes = CueLevelBytes(2);
  TR2_Nivel here = LevelOf(bytes);
  for (int k = 3; k >= 0; --k) {
    EditorState s = Busy(here);
    ASSERT_TRUE(DeleteSoundCommand(here, s, k));
  }
  TR2_Nivel there = LevelOf(bytes);
  const CarryPlan plan = PlanCarry(here, Game::TR2, there, 1, 3);
  EXPECT_EQ(CarrySummary(plan), "animation 3: 4 cues removed");
  EXPECT_EQ(CarryCues(here, plan, there), 1);
  EXPECT_TRUE(ListCues(there, 1, 3).empty());
}

// Three levels of a game and a fourth level carried from, in a folder.
struct GameFolder {
  TempDir dir;
  std::vector<uint8_t> bytes = CueLevelBytes(2);
  TR2_Nivel from = LevelOf(bytes);
  std::vector<std::string> paths;
  GameFolder() {
    EXPECT_TRUE(ReplaceCue(from, Busy(from), Game::TR2, 0, 1, Condition::Land));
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
  const size_t writes = GatherLevelBytes(LevelOf(CueLevelBytes(2)), Game::TR2).Pieces.size();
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
    const int skip = static_cast<int>(c.op == FileOp::Write ? c.file * writes : c.file);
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
    backup.push_back({game.paths[i], targets[i].Previous, StampOf(game.paths[i])});
  }
  EXPECT_EQ(ReadBytes(game.paths[1]), second);

  // Another program writes one of them: nothing is put back.
  const std::vector<uint8_t> edited = ReadBytes(game.paths[2]);
  std::vector<uint8_t> changed = edited;
  changed.push_back(0);
  WriteBytes(game.paths[2], changed);
  try {
    RestoreLevels(backup);
    ADD_FAILURE() << "put back";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(game.paths[2] + " was changed on disk"), std::string::npos) << e.what();
  }
  EXPECT_NE(ReadBytes(game.paths[0]), game.bytes);
  backup[1].Written = StampOf(game.paths[2]);
  RestoreLevels(backup);
  for (const std::string& p : game.paths) EXPECT_EQ(ReadBytes(p), p == game.paths[1] ? second : game.bytes);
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
