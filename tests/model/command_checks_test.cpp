// Whether each operation may run, over the workspace as the user has it:
// the reasons the window shows beside its disabled controls.
#include "model/command_checks.h"

#include <gtest/gtest.h>

#include "support/cue_level.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(CommandChecks, EachSaysWhyItCannotRunYet) {
  TempDir dir;
  Workspace w;
  EXPECT_EQ(CanSave(w).Why, "Open a level first");
  EXPECT_TRUE(CanOpenBank(w).Enabled());
  EXPECT_EQ(CanAddCue(w).Why, "Pick an animation, and a sound under \"Used Sounds Levels:\" or its ID, first");

  WriteBytes(dir.File("a.phd"), CueLevelBytes(1));
  ASSERT_FALSE(w.Doc.Open(dir.File("a.phd")));
  EXPECT_TRUE(CanSave(w).Enabled());
  EXPECT_EQ(CanOpenBank(w).Why, "TR1 levels hold their own samples: they play from no sound bank");
  EXPECT_EQ(CanUndo(w).Why, "Nothing to undo");
  EXPECT_EQ(CanCopyCues(w).Why, "Pick an animation first");

  w.Picked.ChooseMoveable(1);
  w.Picked.ChooseAnimation(kBusyAnimation);
  EXPECT_TRUE(CanCopyCues(w).Enabled());
  EXPECT_EQ(CanDeleteCue(w).Why, "Pick a command first");
  w.Picked.RefuseSound("Sound #999 lies past TR1's sound map (0 to 255)");
  EXPECT_EQ(CanAddCue(w).Why, "Sound #999 lies past TR1's sound map (0 to 255)");
  w.Picked.ChooseSound(5);
  EXPECT_TRUE(CanAddCue(w).Enabled());
  EXPECT_EQ(CanReplaceCue(w).Why, "Pick a command, and a sound under \"Used Sounds Levels:\" or its ID, first");
  w.Picked.ChooseCue(1);
  for (auto check : {&CanReplaceCue, &CanUpdateCue, &CanDeleteCue, &CanPlayCue, &CanPlaySound}) EXPECT_TRUE(check(w).Enabled());
  w.Picked.ChooseSound(9);  // one the level does not define
  EXPECT_EQ(CanPlaySound(w).Why, "Pick a sound first");

  // TR2 keeps its samples in the bank: a WAV goes into embedded data, and
  // the button says so.
  WriteBytes(dir.File("b.tr2"), CueLevelBytes(2));
  ASSERT_FALSE(w.Doc.Open(dir.File("b.tr2")));
  EXPECT_TRUE(CanOpenBank(w).Enabled());
  EXPECT_TRUE(CanImportWav(w).Enabled());
  EXPECT_NE(CanImportWav(w).Note.find("embedded for TRX"), std::string::npos);
  EXPECT_EQ(CanApplyToLevels(w).Why, "Open a game folder and choose a moveable first");
}

}  // namespace
