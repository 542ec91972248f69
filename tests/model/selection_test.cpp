// The selection beside the document: what each choice keeps, drops and
// reports.
#include "model/selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace halvesk;

namespace {

using Part = Selection::Part;

TEST(Selection, EachChoiceReportsWhatChangedAndDropsWhatBelongedToTheOld) {
  struct Case {
    const char* Name;
    std::function<void(Selection&)> Choose;
    std::vector<Part> Reported;
    int32_t Moveable, Animation, Cue, Command;
  };
  // Each case starts from moveable 1, animation 122, cue 2, command 1, sound 5.
  const Case cases[] = {
      {"another moveable", [](Selection& s) { s.ChooseMoveable(3); }, {Part::Moveable, Part::Animation, Part::Cue, Part::Command}, 3, -1, -1, -1},
      {"the same moveable again", [](Selection& s) { s.ChooseMoveable(1); }, {Part::Animation, Part::Cue, Part::Command}, 1, -1, -1, -1},
      {"another animation", [](Selection& s) { s.ChooseAnimation(123); }, {Part::Animation, Part::Cue, Part::Command}, 1, 123, -1, -1},
      {"the same animation", [](Selection& s) { s.ChooseAnimation(122); }, {}, 1, 122, 2, 1},
      {"another cue", [](Selection& s) { s.ChooseCue(0); }, {Part::Cue}, 1, 122, 0, 1},
      {"no cue", [](Selection& s) { s.ChooseCue(-1); }, {Part::Cue}, 1, 122, -1, 1},
      {"another command", [](Selection& s) { s.ChooseCommand(3); }, {Part::Command}, 1, 122, 2, 3},
      {"the same command", [](Selection& s) { s.ChooseCommand(1); }, {}, 1, 122, 2, 1},
      {"another sound", [](Selection& s) { s.ChooseSound(7); }, {Part::Sound}, 1, 122, 2, 1},
      {"the same sound", [](Selection& s) { s.ChooseSound(5); }, {}, 1, 122, 2, 1},
      {"cleared", [](Selection& s) { s.Clear(); }, {Part::Moveable, Part::Animation, Part::Cue, Part::Command, Part::Sound}, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Selection s;
    s.ChooseMoveable(1);
    s.ChooseAnimation(122);
    s.ChooseCue(2);
    s.ChooseCommand(1);
    s.ChooseSound(5);
    std::vector<Part> reported;
    s.Subscribe([&](Part p) { reported.push_back(p); });
    c.Choose(s);
    EXPECT_EQ(reported, c.Reported);
    EXPECT_EQ(s.Moveable(), c.Moveable);
    EXPECT_EQ(s.Animation(), c.Animation);
    EXPECT_EQ(s.Cue(), c.Cue);
    EXPECT_EQ(s.Command(), c.Command);
  }
}

// A listener that leaves while a report runs gets no more reports; the
// others still get theirs.
TEST(Selection, ListenersCanLeaveDuringAReport) {
  Selection s;
  int first = 0, second = 0;
  // Captured by reference, because the listener needs the value that Subscribe returns only after
  // the lambda is made.
  int token = -1;
  token = s.Subscribe([&](Part) {
    ++first;
    s.Unsubscribe(token);
  });
  s.Subscribe([&](Part) { ++second; });
  // With no animation or cue to drop, each choice makes one report: the second listener hears
  // both, the first only this one.
  s.ChooseMoveable(0);
  s.ChooseMoveable(2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

// Each view that holds input adds its own leave check: all are asked, in
// order, until one keeps the choice; a removed one is asked no more.
TEST(Selection, EveryLeaveCheckIsAskedUntilOneKeeps) {
  Selection s;
  std::vector<int> asked;
  bool firstLets = true;
  const int first = s.AddLeaveCheck([&] {
    asked.push_back(1);
    return firstLets;
  });
  s.AddLeaveCheck([&] {
    asked.push_back(2);
    return true;
  });
  EXPECT_TRUE(s.MayLeave());
  firstLets = false;
  EXPECT_FALSE(s.MayLeave());
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 1}));
  s.RemoveLeaveCheck(first);
  EXPECT_TRUE(s.MayLeave());
  EXPECT_EQ(asked.back(), 2);
}

}  // namespace

