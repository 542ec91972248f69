// The cues as both front ends list them: frames shown from 1 in 16-bit
// arithmetic, conditions by name, the cues of the level moveable by
// moveable, the sounds heard at a frame, and the sounds the level defines.
#include "anim/cue_list.h"

#include <gtest/gtest.h>

#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(CueList, FramesAndConditionsAsShown) {
  const TR2_Nivel level = CueLevel(2);
  // The busy animation starts at stored frame 1220.
  const struct {
    int16_t Stored;
    int16_t Shown;
  } frames[] = {{1220, 1}, {1229, 10}, {1219, 0}, {1000, -219}};
  for (const auto& f : frames) {
    EXPECT_EQ(ShownFrame(level, kBusyAnimation, f.Stored), f.Shown) << f.Stored;
    EXPECT_EQ(StoredFrame(level, kBusyAnimation, f.Shown), f.Stored) << f.Shown;
  }
  EXPECT_TRUE(FrameStorable(level, kBusyAnimation, 31548));
  EXPECT_FALSE(FrameStorable(level, kBusyAnimation, 31549));  // its word would wrap
  EXPECT_FALSE(FrameStorable(level, kBusyAnimation, 0));
  for (const Condition c : {Condition::Both, Condition::Land, Condition::Water}) EXPECT_EQ(ConditionFromName(ConditionName(c)), c);
  EXPECT_FALSE(ConditionFromName("air"));
}

TEST(CueList, ListsTheCuesTheGameReads) {
  TR2_Nivel level = CueLevel(2);
  const std::vector<CueRow> busy = ListCues(level, 1, 3);
  ASSERT_EQ(busy.size(), 4u);
  EXPECT_EQ(busy[0], (CueRow{1, 3, kBusyAnimation, busy[0].Position, 1, 5, Condition::Land, 1}));
  EXPECT_EQ(busy[3].Where, Condition::Water);  // both flags read as water
  EXPECT_EQ(ListCues(level).size(), 4u);
  EXPECT_TRUE(ListCues(level, 0).empty());
  // A row past the block's declared commands is no cue.
  level.Animations[kBusyAnimation].NumAnimCommands = 3;
  EXPECT_EQ(ListCues(level, 1, 3).size(), 3u);
}

TEST(CueList, SoundsAtAFrameAndTheLevelsSounds) {
  const TR2_Nivel level = CueLevel(2);
  EditorState state;
  ASSERT_TRUE(SelectAnimation(level, state, 1, 3));
  EXPECT_EQ(SoundsAtFrame(level, state, 1, Condition::Land), std::vector<int16_t>{5});
  EXPECT_TRUE(SoundsAtFrame(level, state, 1, Condition::Water).empty());
  EXPECT_EQ(SoundsAtFrame(level, state, 3, Condition::Water), std::vector<int16_t>{7});  // no flag: anywhere
  EXPECT_EQ(DefinedSounds(level, Game::TR2), (std::vector<int16_t>{0, 1, 5, 7}));
  EXPECT_EQ(FirstUndefinedSound(level, Game::TR2), 2);
  EXPECT_FALSE(SelectAnimation(level, state, 1, 5));
  EXPECT_EQ(LevelAnimationOf(level, 1, 5), -1);
  EXPECT_EQ(SoundIdCount(Game::TR1), 256);
  EXPECT_EQ(SoundIdCount(Game::TR3), 370);
}

}  // namespace
