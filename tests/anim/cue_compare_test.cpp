// One moveable's cues in two levels of a game compared: the same object ID
// found at whatever index, cues paired in order, and the levels whose
// animation cannot take the other's cues as they are told apart.
#include "anim/cue_compare.h"

#include <gtest/gtest.h>

#include <functional>

#include "anim/cue_edit.h"
#include "level/level_io.h"
#include "platform/errors.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {


// Compares one animation's cues between two builds of the same level, one of them altered. The
// table test gives each case its own copy, then checks the standing, the kinds of difference in
// order, the matching moveable's index and CanCarry. CanCarry must hold just for Same and Differs,
// so an empty list of differences is not enough: an animation one frame longer shows none and
// still cannot take the cues. The second test looks inside a difference and finds moveables by
// object ID.
TEST(CueCompare, EachKindOfDifferenceAndStanding) {
  const TR2_Nivel here = CueLevel(2);
  struct Case {
    const char* what;
    std::function<void(TR2_Nivel&)> change;
    AnimationStanding standing;
    std::vector<CueMismatch> changes;
    // An index into the other level's moveables, not an object ID; the 0 of the absent case is not
    // read.
    uint32_t otherMoveable;
  };
  const Case cases[] = {
      {"the same level", [](TR2_Nivel&) {}, AnimationStanding::Same, {}, 1},
      {"cue 1 plays another sound",
       [](TR2_Nivel& l) { ASSERT_TRUE(ReplaceCue(l, BusyState(l), Game::TR2, 0, 7, Condition::Land)); },
       AnimationStanding::Differs, {CueMismatch::OtherSound}, 1},
      {"cue 2 at another frame", [](TR2_Nivel& l) { ASSERT_TRUE(UpdateCue(l, BusyState(l), 1, 6, std::nullopt)); },
       AnimationStanding::Differs, {CueMismatch::OtherFrame}, 1},
      {"cue 1 in water", [](TR2_Nivel& l) { ASSERT_TRUE(ReplaceCue(l, BusyState(l), Game::TR2, 0, 5, Condition::Water)); },
       AnimationStanding::Differs, {CueMismatch::OtherCondition}, 1},
      {"cue 4 deleted there",
       [](TR2_Nivel& l) {
         EditorState s = BusyState(l);
         ASSERT_TRUE(DeleteSoundCommand(l, s, 3));
       },
       AnimationStanding::Differs, {CueMismatch::Missing}, 1},
      {"cue 2 deleted there: the later cues stay paired",
       [](TR2_Nivel& l) {
         // Paired row by row, the old cue 2 would meet cue 3 and the later rows would differ too;
         // a single Missing shows that cues 3 and 4 still find their partners.
         EditorState s = BusyState(l);
         ASSERT_TRUE(DeleteSoundCommand(l, s, 1));
       },
       AnimationStanding::Differs, {CueMismatch::Missing}, 1},
      {"a cue added there",
       [](TR2_Nivel& l) {
         EditorState s = BusyState(l);
         ASSERT_TRUE(AddCue(l, s, Game::TR2, 9, 1, Condition::Both));
       },
       AnimationStanding::Differs, {CueMismatch::Added}, 1},
      {"no moveable of that object", [](TR2_Nivel& l) { l.Moveables[1].ObjectID = 99; }, AnimationStanding::MoveableAbsent, {}, 0},
      {"the object at another index, with six animations",
       [](TR2_Nivel& l) { std::swap(l.Moveables[1].ObjectID, l.Moveables[3].ObjectID); },
       AnimationStanding::OtherAnimationCount, {CueMismatch::Missing, CueMismatch::Missing, CueMismatch::Missing, CueMismatch::Missing}, 3},
      {"the animation one frame longer", [](TR2_Nivel& l) { ++l.Animations[122].FrameEnd; }, AnimationStanding::OtherFrameCount, {}, 1},
      {"its block damaged", [](TR2_Nivel& l) { --l.Animations[122].NumAnimCommands; }, AnimationStanding::Damaged,
       {CueMismatch::Missing}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TR2_Nivel there = CueLevel(2);
    // An ASSERT that fails inside the lambda leaves only the lambda, so the comparison below still
    // runs on whatever the change left.
    c.change(there);
    // Animations count from 1 here: moveable 1's run starts at level animation 120, so its third
    // is 122, the one the table alters by index.
    const AnimationComparison got = CompareAnimation(here, 1, 3, there);
    EXPECT_EQ(StandingName(got.Standing), std::string(StandingName(c.standing)));
    std::vector<CueMismatch> changes;
    for (const CueDifference& d : got.Differences) changes.push_back(d.Change);
    EXPECT_EQ(changes, c.changes);
    if (c.standing != AnimationStanding::MoveableAbsent) {
      ASSERT_TRUE(got.OtherMoveable);
      EXPECT_EQ(*got.OtherMoveable, c.otherMoveable);
    }
    EXPECT_EQ(got.CanCarry(), c.standing == AnimationStanding::Same || c.standing == AnimationStanding::Differs);
  }
}

// A difference names both cues where both have one, so that a listing can
// say what each level plays.
TEST(CueCompare, DifferencesCarryBothCues) {
  const TR2_Nivel here = CueLevel(1);
  TR2_Nivel there = CueLevel(1);
  // No condition is given, so cue 1 keeps its own and the sound is the one thing that differs.
  ASSERT_TRUE(ReplaceCue(there, BusyState(there), Game::TR1, 0, 1, std::nullopt));
  const AnimationComparison got = CompareAnimation(here, 1, 3, there);
  ASSERT_EQ(got.Differences.size(), 1u);
  const CueDifference& d = got.Differences[0];
  ASSERT_TRUE(d.Here && d.There);
  EXPECT_EQ(d.Here->Sound, 5);
  EXPECT_EQ(d.There->Sound, 1);
  EXPECT_EQ(d.Here->Frame, d.There->Frame);
  // An animation number the moveable does not have raises, whereas an object missing from the
  // other level is an ordinary standing.
  EXPECT_THROW(CompareAnimation(here, 1, 9, there), Exception);
  EXPECT_EQ(MoveableOfObject(here, 2), std::optional<uint32_t>(3));
  EXPECT_EQ(MoveableOfObject(here, 12345), std::nullopt);
}

}  // namespace
