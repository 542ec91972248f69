// The level's cues seen whole: problems, the cues of one sound, retarget.
#include "anim/cue_review.h"

#include <gtest/gtest.h>

#include <functional>

#include "anim/anim_commands.h"
#include "anim/sound_commands.h"
#include "level/level_io.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace halvesk {
// Checks the review of a whole level: which problems are reported and in what order, which cues
// play one sound, and what a retarget changes. The problem cases damage a fresh fixture level and
// compare the full list, so the fixture's own two problems recur wherever the damage leaves them
// standing. The effect cases look only at problems that name a command. PrintTo lies in the
// namespace halvesk so that GoogleTest can find it by argument-dependent lookup and print a failed
// list in words.
void PrintTo(const CueProblem& p, std::ostream* os) {
  *os << "{moveable " << p.Moveable << ", animation " << p.Animation << ", cue " << (p.Cue ? std::to_string(*p.Cue) : "-")
      << ": " << p.What << "}";
}
}  // namespace halvesk

namespace {

// Within this unnamed namespace the name hides the fixture's CueLevel that takes a game, so an
// unqualified call here takes no argument and gives the TR2 level.
TR2_Nivel CueLevel() {
  TR2_Nivel level;
  ReadLevelBytes(CueLevelBytes(2), Game::TR2, level);
  return level;
}

// The fixture's two problems: moveable 1's third animation plays sound 5
// on land at its first frame, and in water one frame before its start.
const CueProblem kFirstFrame{1, 3, 1,
                             "it is on the animation's first frame, which the engines skip when the game's code starts the animation "
                             "(a death, a hit) instead of another animation leading into it: a frame later is always heard (TRX #4386)"};
// Its stored word is 1219 and the animation starts at 1220: 1219 - 1220 + 1 is shown as 0, and
// shown frames count from 1.
const CueProblem kEarlyFrame{1, 3, 3, "frame 0 lies outside the animation's 10 frames"};

TEST(CueReview, ProblemsOfEachKind) {
  struct Case {
    const char* Name;
    std::function<void(TR2_Nivel&)> Damage;
    std::vector<CueProblem> Expected;
  };
  // In an expected problem the moveable is an index from 0, while animation and cue count from 1.
  // Animation 0 with no cue speaks of the moveable as a whole, and an animation with no cue speaks
  // of its block.
  const Case cases[] = {
      {"as written", [](TR2_Nivel&) {}, {kFirstFrame, kEarlyFrame}},
      {"a sound the level does not define",
       [](TR2_Nivel& l) {
         EditorState s;
         SelectAnimation(l, s, 1, 3);
         // The new cue follows the block's four and so is cue 5. Frame 2 is inside the animation
         // and not its first, which leaves the undefined sound as its only problem.
         ASSERT_TRUE(AddSoundCommand(l, s, 9, StoredFrame(l, s.CurrentAnimation, 2)));
       },
       {kFirstFrame, kEarlyFrame, {1, 3, 5, "sound 9 is not defined by the level (silent in game)"}}},
      {"a frame past the end",
       [](TR2_Nivel& l) {
         EditorState s;
         SelectAnimation(l, s, 1, 4);
         // The fourth animation has no cues in the fixture, so this becomes its cue 1. Sound 0 is
         // defined, and only the frame, one past the 10, is at fault.
         ASSERT_TRUE(AddSoundCommand(l, s, 0, StoredFrame(l, s.CurrentAnimation, 11)));
       },
       {kFirstFrame, kEarlyFrame, {1, 4, 1, "frame 11 lies outside the animation's 10 frames"}}},
      {"a command index outside the stream",
       [](TR2_Nivel& l) {
         // Moveable 3's animations start at level animation 124, so 125 is reported as its second.
         l.Animations[125].AnimCommand = static_cast<uint16_t>(l.NumAnimCommandWords + 3);
         l.Animations[125].NumAnimCommands = 1;
       },
       {kFirstFrame, kEarlyFrame, {3, 2, std::nullopt, "its command index " + std::to_string(CueLevel().NumAnimCommandWords + 3) +
                                              " lies outside the stream of " + std::to_string(CueLevel().NumAnimCommandWords) +
                                              " words"}}},
      {"an opcode outside the game's six: the block is damaged from there, and no cue after it is read",
       [](TR2_Nivel& l) { l.AnimCommands[l.Animations[kBusyAnimation].AnimCommand + 3u] = 9; },
       {{1, 3, std::nullopt, "its block is damaged from word " + std::to_string(CueLevel().Animations[kBusyAnimation].AnimCommand + 3) +
                                 ": opcode 9 is no command of the game, and what follows is not read as commands"},
        kFirstFrame}},
      {"a one-frame animation, in the singular",
       [](TR2_Nivel& l) { l.Animations[122].FrameEnd = l.Animations[122].FrameStart; },
       {{1, 3, 2, "frame 3 lies outside the animation's 1 frame"},
        {1, 3, 3, "frame 0 lies outside the animation's 1 frame"},
        {1, 3, 4, "frame 2 lies outside the animation's 1 frame"}}},
      {"a moveable whose animations run past the level's",
       // The next moveable starts past the level's 130 animations: moveable
       // 1 would own animations 120 to 131, and is held to the 10 there are.
       [](TR2_Nivel& l) { l.Moveables[3].Animation = 132; },
       {{1, 0, std::nullopt, "its animations are damaged: the moveables' order gives it more than the level's 130 animations hold; "
                             "10 are listed"},
        kFirstFrame,
        kEarlyFrame,
        {3, 0, std::nullopt, "its animations are damaged: its first animation 132 lies past the level's 130; none are listed"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TR2_Nivel level = CueLevel();
    c.Damage(level);
    // Order counts. A sound command takes three words, so the opcode changed at word 3 is that of
    // the second command: the block's problem comes first, cue 1 is still read and keeps its own,
    // and the early frame of cue 3 is no longer reported.
    EXPECT_EQ(FindProblems(level, Game::TR2), c.Expected);
  }
}

// An effect command the game would not run as written, in each game: the
// problems name the command by its place in the block.
TEST(CueReview, EffectCommandsTheGameMisreads) {
  const struct {
    const char* Name;
    int Game;
    // The effect's number with any top bits set on it: 0x8000 | 3 is 32771 when the whole word is
    // read as the number.
    uint16_t Word;
    int Frame;  // shown, from 1
    std::vector<std::string> Expected;
  } cases[] = {
      {"a TR2 effect as the game runs it", 2, 11, 4, {}},
      {"TR2 masks the top bits off", 2, 0x4000 | 11, 4,
       {"effect command: its top bits (0x4000) mean nothing to TR2, which masks them off (TR3 reads them as a footprint's foot)"}},
      {"TR1 reads them as part of the number", 1, 0x8000 | 3, 4,
       {"effect command: its top bits (0x8000) are read by TR1 as part of the effect's number, 32771, past its table of 17: the game "
        "may crash"}},
      {"TR3's footprint reads them as its foot", 3, 0x4000 | 32, 4, {}},
      {"past the game's table", 2, 40, 4,
       {"effect command: effect 40 is no effect of TR2 (TR2's table holds 32 (0 to 31)): the game runs whatever lies past its table "
        "and may crash"}},
      {"one of TRX's own", 1, 18, 4, {"effect command: effect 18 is one of TRX's own: the original game's table holds 17 (0 to 16)"}},
      {"outside the animation", 3, 3, 11, {"effect command: frame 11 lies outside the animation's 10 frames"}},
      {"on its first frame", 3, 3, 1,
       {"effect command: it is on the animation's first frame, which the engines skip when the game's code starts the animation (a "
        "death, a hit) instead of another animation leading into it: a frame later is always heard (TRX #4386)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Qualified, since the CueLevel of this file takes no game.
    TR2_Nivel level = halvesk::testing::CueLevel(c.Game);
    const int32_t animation = kBusyAnimation + 1;  // moveable 1's fourth
    // The fourth animation has no commands in the fixture, so the effect is the only one in its
    // block.
    ASSERT_TRUE(InsertCommand(level, animation, 0,
                              {CommandKind::Effect, {StoredFrame(level, animation, c.Frame), static_cast<int16_t>(c.Word), 0}}));
    std::vector<std::string> found;
    // The fixture's own problems are about sound cues and name no command; this test leaves them
    // out.
    for (const CueProblem& p : FindProblems(level, *GameOf(c.Game)))
      if (p.Command) {
        // Inserted at index 0 but named 1: a problem counts commands from 1, as it does cues.
        EXPECT_EQ(*p.Command, 1);
        EXPECT_EQ(p.Animation, 4);
        found.push_back(p.What);
      }
    EXPECT_EQ(found, c.Expected);
  }
}

TEST(CueReview, CuesOfOneSoundAndTheirRetarget) {
  TR2_Nivel level = CueLevel();
  const std::vector<CueRow> fives = CuesPlaying(level, 5);
  const std::vector<CueRow> sevens = CuesPlaying(level, 7);
  // The rows are indexed below, so a wrong count must end the test here.
  ASSERT_EQ(fives.size(), 2u);
  for (const CueRow& r : fives) {
    EXPECT_EQ(r.Moveable, 1u);
    EXPECT_EQ(r.Animation, 3);
  }
  EXPECT_EQ(fives[0].Where, Condition::Land);
  EXPECT_EQ(fives[1].Where, Condition::Water);
  // The last argument limits the search to one moveable; moveable 0 has no cues.
  EXPECT_TRUE(CuesPlaying(level, 5, 0).empty());

  // The count the window shows first is what the retarget changes; one
  // sound onto itself, or a moveable without it, changes nothing.
  EXPECT_EQ(RetargetCount(level, 5, 5), 0);
  EXPECT_EQ(RetargetSound(level, 5, 5), 0);
  EXPECT_EQ(RetargetCount(level, 5, 1, 0), 0);
  EXPECT_EQ(RetargetSound(level, 5, 1, 0), 0);
  // With no moveable given the whole level is counted, which finds the same two cues as fives.
  EXPECT_EQ(RetargetCount(level, 5, 1), 2);
  // Taken before the retarget, as the rows to expect afterwards are made from it.
  const std::vector<CueRow> before = ListCues(level);
  EXPECT_EQ(RetargetSound(level, 5, 1), 2);
  EXPECT_TRUE(CuesPlaying(level, 5).empty());
  // Whole rows are compared: the cues of another sound must come through untouched.
  EXPECT_EQ(CuesPlaying(level, 7), sevens);
  // Only the sound changed: same places, frames and conditions.
  const std::vector<CueRow> after = ListCues(level);
  // Guards the loop, which indexes both lists by the same i.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    CueRow expected = before[i];
    // Rows that played 5 should differ in the sound alone, and the others not at all.
    if (expected.Sound == 5) expected.Sound = 1;
    EXPECT_EQ(after[i], expected) << i;
  }
}

}  // namespace
