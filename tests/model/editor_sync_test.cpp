// The editor state heard through the reports: whatever the order in which
// the listeners subscribed, a view hears a report with the editor state
// already current, and hears of a newly opened level before the choice of
// its first moveable.
#include "model/editor_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/cue_edit.h"
#include "support/cue_level.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// What a view saw, report by report.
struct Heard {
  std::string What;
  int32_t Moveable;           // the selection as the view read it
  int32_t Collected;          // editor.NumSoundCommands
  int32_t CollectedAnimation;
  bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os) {
  *os << h.What << " (moveable " << h.Moveable << ", " << h.Collected << " collected of " << h.CollectedAnimation << ")";
}

const char* PartName(Selection::Part part) {
  switch (part) {
    case Selection::Part::Moveable: return "moveable";
    case Selection::Part::Animation: return "animation";
    case Selection::Part::Cue: return "cue";
    case Selection::Part::Sound: return "sound";
    case Selection::Part::Command: return "command";
  }
  return "?";
}

TEST(EditorSync, ViewsHearReportsWithTheStateCurrentWhateverTheirOrder) {
  TempDir dir;
  const std::string path = dir.File("level.tr2");
  WriteBytes(path, CueLevelBytes(2));

  LevelDocument doc;
  Selection picked;
  EditorState editor;
  std::vector<Heard> heard;
  auto note = [&](std::string what) {
    heard.push_back({std::move(what), picked.Moveable(), editor.NumSoundCommands, editor.CollectedAnimation});
  };
  // The view subscribes before the keeper exists.
  doc.Subscribe([&](const DocumentChange& c) {
    note(c.What == DocumentChange::Kind::Opened ? "opened" : c.What == DocumentChange::Kind::Cues ? "cues" : "other");
  });
  picked.Subscribe([&](Selection::Part part) { note(PartName(part)); });
  EditorSync sync(doc, picked, editor);

  ASSERT_FALSE(doc.Open(path));
  // The level first, its first moveable already chosen as the view reads
  // it; then the choice, once.
  EXPECT_EQ(heard, (std::vector<Heard>{{"opened", 0, 0, -1}, {"moveable", 0, 0, -1}}));

  heard.clear();
  picked.ChooseMoveable(1);
  picked.ChooseAnimation(kBusyAnimation);
  EXPECT_EQ(heard, (std::vector<Heard>{{"moveable", 1, 0, -1}, {"animation", 1, 4, kBusyAnimation}}));

  // An edit: the view hears of it with the commands collected again.
  heard.clear();
  ASSERT_TRUE(doc.Edit("Add", kBusyAnimation, [&](TR2_Nivel& l) { return AddCue(l, Game::TR2, kBusyAnimation, 2, 1, Condition::Both); }));
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), (Heard{"cues", 1, 5, kBusyAnimation}));

  // Another level opened over a chosen animation: the view hears of the
  // level with nothing collected, then of each part that changed.
  heard.clear();
  ASSERT_FALSE(doc.Open(path));
  EXPECT_EQ(heard, (std::vector<Heard>{{"opened", 0, 0, kBusyAnimation}, {"moveable", 0, 0, kBusyAnimation},
                                       {"animation", 0, 0, kBusyAnimation}}));
}

}  // namespace
