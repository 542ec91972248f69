// The cue commands both front ends run: checked before anything changes,
// run through the history, refused in one set of words when the level
// cannot take them, and answering with the cue to pick.
#include "model/cue_commands.h"

#include <gtest/gtest.h>

#include "anim/sound_commands.h"
#include "support/opened_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

using Opened = OpenedCueLevel;

TEST(CueCommands, EachAnswersWithTheCueToPick) {
  struct Case {
    const char* What;
    CueEditKind Kind;
    int32_t Cue;  // from 1; 0 for none
    int32_t Picked;  // the cue picked after it (from 1), 0 for none
    int32_t CuesAfter;
  };
  const Case cases[] = {
      {"an added cue is picked, after the others", CueEditKind::Add, 0, 5, 5},
      {"a replaced cue stays picked", CueEditKind::Replace, 2, 2, 4},
      {"an updated cue stays picked", CueEditKind::Update, 3, 3, 4},
      {"a deleted cue's place goes to the one after it", CueEditKind::Delete, 2, 2, 3},
      {"none follows the last one deleted", CueEditKind::Delete, 4, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Opened o;
    const std::vector<uint8_t> before = ReadBytes(o.path);
    CueEdit edit{c.Kind, kBusyAnimation, c.Cue ? std::optional(o.Cue(c.Cue)) : std::nullopt, 2, 1, Condition::Water, {}};
    ASSERT_TRUE(CheckCueEdit(o.doc, edit).Enabled());
    const CueEditDone done = RunCueEdit(o.doc, edit);
    ASSERT_TRUE(done.Done) << done.Refused;
    EXPECT_EQ(CueCount(o.doc.Level(), kBusyAnimation), c.CuesAfter);
    EXPECT_EQ(done.Pick, c.Picked ? std::optional(o.Cue(c.Picked)) : std::nullopt);
    EXPECT_TRUE(o.doc.History().CanUndo());
    o.doc.Undo();
    EXPECT_EQ(WriteLevelBytes(o.doc.Level(), Game::TR2), before);
  }
}

TEST(CueCommands, RefusalsSayWhyAndChangeNothing) {
  Opened o;
  const CommandAddress first = o.Cue(1);
  struct Case {
    const char* What;
    CueEdit Edit;
    std::string Why;
  };
  const Case cases[] = {
      {"no such animation", {CueEditKind::Add, 5000, std::nullopt, 1, 1, {}, {}}, "no such animation"},
      {"no cue", {CueEditKind::Delete, kBusyAnimation, std::nullopt, 0, 0, {}, {}}, "no cue is chosen"},
      {"a cue of another animation", {CueEditKind::Delete, kBusyAnimation + 1, first, 0, 0, {}, {}}, "no cue is chosen"},
      {"a frame a cue cannot name", {CueEditKind::Update, kBusyAnimation, first, 0, 0, {}, {}},
       "frame 0 lies outside what a cue of this animation can name"},
      {"a sound past the map", {CueEditKind::Replace, kBusyAnimation, first, 0, 370, {}, {}}, "sound 370 lies past the sound map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(CheckCueEdit(o.doc, c.Edit).Why, c.Why);
    const CueEditDone done = RunCueEdit(o.doc, c.Edit);
    EXPECT_FALSE(done.Done);
    EXPECT_EQ(done.Refused, c.Why);
  }
  EXPECT_FALSE(o.doc.History().CanUndo());

  // A level whose later blocks stand at the edge of the 16-bit index: the
  // check passes, the run is refused in the level's words.
  Opened full(65522);  // animation 123 starts at word 65534
  CueEdit add{CueEditKind::Add, kBusyAnimation, std::nullopt, 1, 1, {}, {}};
  ASSERT_TRUE(CheckCueEdit(full.doc, add).Enabled());
  const CueEditDone refused = RunCueEdit(full.doc, add);
  EXPECT_FALSE(refused.Done);
  EXPECT_EQ(refused.Refused.rfind("the level cannot take another command in this animation", 0), 0u) << refused.Refused;
  EXPECT_FALSE(full.doc.Unsaved());
}

}  // namespace
