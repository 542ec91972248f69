// One moveable's cues in two levels of a game compared: the same object ID
// found at whatever index, cues paired in order, and the levels whose
// animation cannot take the other's cues as they are told apart.
#include "anim/cue_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <functional>

#include "anim/cue_edit.h"
#include "level/level_io.h"
#include "level/level_layout.h"
#include "platform/errors.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {


// Checks the comparison of one animation's cues across two levels, from the standing of the whole
// animation down to the pairing of single rows. The level tests build both sides from the same
// fixture, change one, and read what CompareAnimation returns. The last test feeds made-up rows
// straight to PairCues and measures them against a plain table-based pairing kept here, so the two
// must agree on order and on ties, not only on how many rows differ.
TEST(CueCompare, EachKindOfDifferenceAndStanding) {
  const TR2_Nivel here = CueLevel(2);
  struct Case {
    const char* what;
    std::function<void(TR2_Nivel&)> change;
    AnimationStanding standing;
    std::vector<CueMismatch> changes;
    // An index into the other level's moveables, not an object ID.
    uint32_t otherMoveable;
  };
  // A standing that bars a carry can still list differences. The object found at index 3 has no
  // cues in its third animation, so all four cues here are Missing; a block whose declared count
  // is one short leaves its fourth cue unread, so one is Missing; another frame count lists none.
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
         // With index 1 gone, cues 1, 3 and 4 here still match the three left there, so one
         // Missing is expected. Pairing by index would give two changed cues and a missing one.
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
    // A failed ASSERT inside a change leaves only that lambda, so the comparison below still runs
    // on the level as it then stands.
    c.change(there);
    const AnimationComparison got = CompareAnimation(here, 1, 3, there);
    EXPECT_EQ(StandingName(got.Standing), std::string(StandingName(c.standing)));
    std::vector<CueMismatch> changes;
    for (const CueDifference& d : got.Differences) changes.push_back(d.Change);
    EXPECT_EQ(changes, c.changes);
    // An absent moveable has no index, so the 0 in that row is never compared.
    if (c.standing != AnimationStanding::MoveableAbsent) {
      ASSERT_TRUE(got.OtherMoveable);
      EXPECT_EQ(*got.OtherMoveable, c.otherMoveable);
    }
    EXPECT_EQ(got.CanCarry(), c.standing == AnimationStanding::Same || c.standing == AnimationStanding::Differs);
  }
}

// Blocks that read alike are the same wherever they lie in the stream; the
// same commands over other frames are not, and two blocks damaged alike
// are told damaged.
TEST(CueCompare, BlocksThatReadAlikeWhereverTheyLie) {
  const TR2_Nivel here = CueLevel(2);
  TR2_Nivel there;
  ReadLevelBytes(CueLevelBytes(2, 5), Game::TR2, there);
  // Without this the test could pass on blocks that lie at the same words and prove nothing about
  // position.
  ASSERT_NE(there.Animations[kBusyAnimation].AnimCommand, here.Animations[kBusyAnimation].AnimCommand);
  for (int32_t a = 1; a <= 4; ++a) {
    SCOPED_TRACE(a);
    const AnimationComparison got = CompareAnimation(here, 1, a, there);
    EXPECT_EQ(StandingName(got.Standing), std::string("same"));
    EXPECT_TRUE(got.Differences.empty());
  }

  TR2_Nivel moved = there;
  // Start and end move together, so the frame count stays 10 and the standing is not
  // OtherFrameCount. The stored words stay put: 1220 was shown as frame 1 and is now shown as 0.
  ++moved.Animations[kBusyAnimation].FrameStart;
  ++moved.Animations[kBusyAnimation].FrameEnd;
  const AnimationComparison shifted = CompareAnimation(here, 1, 3, moved);
  EXPECT_EQ(StandingName(shifted.Standing), std::string("differs"));
  ASSERT_EQ(shifted.Differences.size(), 4u);
  for (const CueDifference& d : shifted.Differences) EXPECT_EQ(d.Change, CueMismatch::OtherFrame);

  TR2_Nivel damagedHere = here, damagedThere = there;
  // Both blocks lose the same last cue, so the cues still read are equal and no difference is
  // listed; the damage must be told all the same.
  --damagedHere.Animations[kBusyAnimation].NumAnimCommands;
  --damagedThere.Animations[kBusyAnimation].NumAnimCommands;
  const AnimationComparison damaged = CompareAnimation(damagedHere, 1, 3, damagedThere);
  EXPECT_EQ(StandingName(damaged.Standing), std::string("damaged block"));
  EXPECT_TRUE(damaged.Differences.empty());
}

// A difference names both cues where both have one, so that a listing can
// say what each level plays.
TEST(CueCompare, DifferencesCarryBothCues) {
  const TR2_Nivel here = CueLevel(1);
  TR2_Nivel there = CueLevel(1);
  // No condition is given, so the cue keeps its own and the sound is the only difference.
  ASSERT_TRUE(ReplaceCue(there, BusyState(there), Game::TR1, 0, 1, std::nullopt));
  const AnimationComparison got = CompareAnimation(here, 1, 3, there);
  ASSERT_EQ(got.Differences.size(), 1u);
  const CueDifference& d = got.Differences[0];
  ASSERT_TRUE(d.Here && d.There);
  EXPECT_EQ(d.Here->Sound, 5);
  EXPECT_EQ(d.There->Sound, 1);
  EXPECT_EQ(d.Here->Frame, d.There->Frame);
  // An animation number the moveable does not have is a caller's error and throws, rather than
  // giving a standing.
  EXPECT_THROW(CompareAnimation(here, 1, 9, there), Exception);
  EXPECT_EQ(MoveableOfObject(here, 2), std::optional<uint32_t>(3));
  EXPECT_EQ(MoveableOfObject(here, 12345), std::nullopt);
}

// The pairing as the whole table of common runs gives it, kept here as the
// measure: the pairing that holds no table must give the very same rows.
std::vector<CueDifference> PairedByTheWholeTable(const std::vector<CueRow>& a, const std::vector<CueRow>& b) {
  // Position is left out on purpose: rows at other places in the stream still match.
  auto same = [](const CueRow& x, const CueRow& y) { return x.Frame == y.Frame && x.Sound == y.Sound && x.Where == y.Where; };
  const size_t n = a.size(), m = b.size();
  // run[i][j] is the length of the longest common run of a from i on and b from j on. The extra
  // row and column stay zero and stand for an exhausted side.
  std::vector<std::vector<int>> run(n + 1, std::vector<int>(m + 1, 0));
  // Filled from the ends backwards, since each cell reads its neighbours at i + 1 and j + 1.
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;) run[i][j] = same(a[i], b[j]) ? run[i + 1][j + 1] + 1 : std::max(run[i + 1][j], run[i][j + 1]);
  std::vector<CueDifference> out;
  std::vector<CueRow> onlyA, onlyB;
  // Handles the unmatched rows gathered between two matches: they are paired by place, and the
  // longer side's leftovers become Missing or Added. With two rows of a and one of b, the result
  // is one changed cue and one Missing.
  auto flush = [&] {
    const size_t both = std::min(onlyA.size(), onlyB.size());
    for (size_t k = 0; k < both; ++k) {
      // The first field that differs names the change, so a row with another sound and another
      // frame is OtherSound. Two equal rows cannot meet here, as the common run would then be
      // longer, which leaves the condition for the last case.
      const CueMismatch change = onlyA[k].Sound != onlyB[k].Sound   ? CueMismatch::OtherSound
                               : onlyA[k].Frame != onlyB[k].Frame ? CueMismatch::OtherFrame
                                                                  : CueMismatch::OtherCondition;
      out.push_back({change, onlyA[k], onlyB[k]});
    }
    for (size_t k = both; k < onlyA.size(); ++k) out.push_back({CueMismatch::Missing, onlyA[k], std::nullopt});
    for (size_t k = both; k < onlyB.size(); ++k) out.push_back({CueMismatch::Added, std::nullopt, onlyB[k]});
    onlyA.clear();
    onlyB.clear();
  };
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && same(a[i], b[j])) {
      // The gap is closed before the match is passed, so rows on either side of a match are never
      // paired with each other.
      flush();
      ++i, ++j;
    } else if (j >= m || (i < n && run[i + 1][j] >= run[i][j + 1])) {
      // A tie sets the row of a aside first. For a = X, Y and b = Y, X both choices keep a run of
      // 1; this one gives X Missing, matches Y, then gives X Added. The test on j before it keeps
      // the table from being read past its last column.
      onlyA.push_back(a[i++]);
    } else {
      onlyB.push_back(b[j++]);
    }
  }
  // Rows after the last match have no later match to close their gap.
  flush();
  return out;
}

// Random blocks of a few kinds of cue, short and long (long enough that
// the pairing splits its rows several times): the same rows as the whole
// table gives, and a long block pairs without holding its table.
TEST(CueCompare, PairingHoldsNoTableAndGivesTheSameRows) {
  // A fixed seed gives the same blocks on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  auto block = [&](size_t size, int kinds) {
    std::vector<CueRow> cues;
    for (size_t k = 0; k < size; ++k) {
      CueRow r;
      // Frames take up to kinds values and sounds two, so kinds = 1 leaves at most two distinct
      // rows and a block full of ties, where the tie rule decides the result.
      r.Frame = static_cast<int>(random() % kinds);
      r.Sound = static_cast<int16_t>(random() % 2);
      r.Where = Condition::Both;
      r.Position = static_cast<int32_t>(k);
      cues.push_back(r);
    }
    return cues;
  };
  const std::pair<size_t, size_t> sizes[] = {{0, 0}, {0, 5}, {5, 0}, {1, 1}, {7, 9}, {40, 33}, {300, 280}, {1500, 1400}, {2100, 40}};
  for (const auto& [n, m] : sizes) {
    for (const int kinds : {1, 3, 8}) {
      SCOPED_TRACE(std::to_string(n) + "x" + std::to_string(m) + " of " + std::to_string(kinds));
      const std::vector<CueRow> a = block(n, kinds), b = block(m, kinds);
      EXPECT_EQ(PairCues(a, b), PairedByTheWholeTable(a, b));
    }
  }
  // 20,000 cues a side: the whole table would take 1.6 GB.
  const std::vector<CueRow> a = block(20000, 4);
  std::vector<CueRow> b = a;
  b.erase(b.begin() + 100);
  // The blocks hold only sounds 0 and 1, so 7 matches nothing. After the erase this row stands
  // against a[15001], and pairing by index would set every later row one place off.
  b[15000].Sound = 7;
  const std::vector<CueDifference> paired = PairCues(a, b);
  ASSERT_EQ(paired.size(), 2u);
  EXPECT_EQ(paired[0].Change, CueMismatch::Missing);
  EXPECT_EQ(paired[1].Change, CueMismatch::OtherSound);
}

}  // namespace
