// Carrying a moveable's cues from one level to another of its game: the
// plan (what changes, what refuses the level, sounds undefined there) and
// the change itself.
#include "anim/cue_carry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#include "anim/cue_apply.h"
#include "anim/cue_edit.h"
#include "model/game_carry.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(CueCarry, PlansSayWhatChangesAndWhatRefusesALevel) {
  TR2_Nivel here = CueLevel(2);
  // The level carried from: cue 1 of animation 3 plays sound 1, and
  // animation 1 gains a cue.
  ASSERT_TRUE(ReplaceCue(here, BusyState(here), Game::TR2, 0, 1, Condition::Land));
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
      // Every animation at once: the one that cannot take its cues is
      // skipped, and said to be; the others are carried.
      {"the same in every animation at once", [](TR2_Nivel& l) { ++l.Animations[121].FrameEnd; }, std::nullopt,
       "animation 1: 1 cue added; animation 3: 1 cue sound changed; skipped: animation 2 has another frame count", true},
      {"a damaged block in every animation at once", [](TR2_Nivel& l) { --l.Animations[122].NumAnimCommands; }, std::nullopt,
       "animation 1: 1 cue added; skipped: animation 3 has a damaged command block", true},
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
    TR2_Nivel there = CueLevel(2);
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
      if ((!c.animation || a == *c.animation) &&
          std::none_of(plan.Skipped.begin(), plan.Skipped.end(), [&](const auto& s) { return s.first == a; })) {
        EXPECT_EQ(CompareAnimation(here, 1, a, there).Standing, AnimationStanding::Same) << a;
      }
  }
}

TEST(CueCarry, AnAnimationLeftWithoutCuesLosesThemThere) {
  TR2_Nivel here = CueLevel(2);
  // Rows are deleted from the last to the first, so the numbers of those still to go do not shift.
  // The state is built anew each time because the deletion before it changed the level.
  for (int k = 3; k >= 0; --k) {
    EditorState s = BusyState(here);
    ASSERT_TRUE(DeleteSoundCommand(here, s, k));
  }
  TR2_Nivel there = CueLevel(2);
  const CarryPlan plan = PlanCarry(here, Game::TR2, there, 1, 3);
  EXPECT_EQ(CarrySummary(plan), "animation 3: 4 cues removed");
  // One animation changed, though four cues went.
  EXPECT_EQ(CarryCues(here, plan, there), 1);
  EXPECT_TRUE(ListCues(there, 1, 3).empty());
}

// Every command compared and carried: a kind the cues do not see, a frame
// as shown where the other level's animation starts elsewhere, and the
// cues alone passing the other commands by.
TEST(CueCarry, EveryCommandIsComparedAndCarriedByItsShownFrame) {
  TR2_Nivel here = CueLevel(2);
  ASSERT_TRUE(InsertCommand(here, kBusyAnimation, 4, {CommandKind::Effect, {StoredFrame(here, kBusyAnimation, 3), 6, 0}}));
  ASSERT_TRUE(InsertCommand(here, kBusyAnimation, 0, {CommandKind::JumpVelocity, {-20, 15, 0}}));
  TR2_Nivel there = CueLevel(2);
  // There the animation's frames are numbered from 5000: the same shown frames.
  there.Animations[kBusyAnimation].FrameStart = 5000;
  there.Animations[kBusyAnimation].FrameEnd = 5009;
  for (size_t w = 0; w < 12; ++w)
    if (w % 3 == 1) there.AnimCommands[there.Animations[kBusyAnimation].AnimCommand + w] += 5000 - 1220;

  EXPECT_EQ(CompareAnimation(here, 1, 3, there).Standing, AnimationStanding::Same);
  const AnimationComparison c = CompareAnimationCommands(here, 1, 3, there);
  ASSERT_EQ(c.Standing, AnimationStanding::Differs);
  ASSERT_EQ(c.CommandDifferences.size(), 2u);
  EXPECT_EQ(c.CommandDifferences[0].Change, CommandMismatch::Missing);
  EXPECT_EQ(c.CommandDifferences[0].Here->Stored.Kind, CommandKind::JumpVelocity);
  EXPECT_EQ(c.CommandDifferences[1].Here->Frame, 3);
  EXPECT_EQ(PlanCarry(here, Game::TR2, there, 1, 3).ChangedAnimations(), 0);  // the cues alone are the same

  const CarryPlan plan = PlanCarry(here, Game::TR2, there, 1, 3, true);
  EXPECT_EQ(CarrySummary(plan), "animation 3: 2 commands added");
  EXPECT_EQ(CarryCues(here, plan, there), 1);
  EXPECT_EQ(CompareAnimationCommands(here, 1, 3, there).Standing, AnimationStanding::Same);
  EXPECT_EQ(CommandAt(there, {kBusyAnimation, 5})->Command, (AnimCommand{CommandKind::Effect, {5002, 6, 0}}));
}

}  // namespace

