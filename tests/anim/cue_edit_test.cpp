// The cue edits both front ends call: the frame as shown, the sound and the
// condition in, the stored word and frame built by the core.
#include "anim/cue_edit.h"

#include <gtest/gtest.h>

#include "level/level_io.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// Moveable 1's third animation: level animation 122, frames 1220 to 1229
// as stored, four cues.
struct Busy {
  explicit Busy(int game = 2) : Game(game) {
    ReadLevelBytes(CueLevelBytes(game), game == 1 ? Game::TR1 : Game::TR2, Level);
    EXPECT_TRUE(SelectAnimation(Level, State, 1, 3));
  }
  int Game;
  TR2_Nivel Level;
  EditorState State;
  const SoundCommandEntry& Cue(int32_t row) {
    CollectSoundCommands(Level, State);
    return State.SoundCommands[static_cast<size_t>(row)];
  }
};

TEST(CueEdit, FramesFitTheAnimationOrAreRefused) {
  struct Case {
    int64_t Shown;
    FrameFit Fit;
  };
  Busy b;
  // The animation starts at stored frame 1220: a shown frame past 31548
  // would wrap its word.
  for (const Case& c : {Case{0, FrameFit::Unstorable}, {-5, FrameFit::Unstorable}, {1, FrameFit::Inside}, {10, FrameFit::Inside},
                        {11, FrameFit::PastEnd}, {31548, FrameFit::PastEnd}, {31549, FrameFit::Unstorable},
                        {32767, FrameFit::Unstorable}, {70000, FrameFit::Unstorable}})
    EXPECT_EQ(CheckCueFrame(b.Level, b.State, c.Shown), c.Fit) << c.Shown;
  // An animation that starts at the top of the word can hold only frame 1.
  b.Level.Animations[kBusyAnimation].FrameStart = 32767;
  b.Level.Animations[kBusyAnimation].FrameEnd = 32767;
  CollectSoundCommands(b.Level, b.State);
  EXPECT_EQ(CheckCueFrame(b.Level, b.State, 1), FrameFit::Inside);
  EXPECT_EQ(CheckCueFrame(b.Level, b.State, 2), FrameFit::Unstorable);
  const std::vector<int16_t> stream = b.Level.AnimCommands;
  EXPECT_FALSE(AddCue(b.Level, b.State, Game::TR2, 2, 5, Condition::Land));
  EXPECT_EQ(b.Level.AnimCommands, stream);
}

// Add builds the word from the sound and the condition and stores the frame
// from the animation's start; a sound past the game's map is refused.
TEST(CueEdit, AddBuildsTheWordAndTheStoredFrame) {
  struct Case {
    int Game;
    int16_t Sound;
    Condition Where;
    bool Taken;
    uint16_t Word;
  };
  for (const Case& c : {Case{1, 255, Condition::Land, true, 0x40FF}, {1, 256, Condition::Land, false, 0},
                        {2, 369, Condition::Water, true, 0x8171}, {2, 370, Condition::Both, false, 0},
                        {2, 5, Condition::Both, true, 5}, {2, -1, Condition::Both, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.Game) + " sound " + std::to_string(c.Sound));
    Busy b(c.Game);
    const std::vector<int16_t> stream = b.Level.AnimCommands;
    ASSERT_EQ(AddCue(b.Level, b.State, *GameOf(c.Game), 7, c.Sound, c.Where), c.Taken);
    if (!c.Taken) {
      EXPECT_EQ(b.Level.AnimCommands, stream);
      continue;
    }
    const SoundCommandEntry& added = b.Cue(4);
    EXPECT_EQ(added.Frame, 1220 + 6);
    EXPECT_EQ(static_cast<uint16_t>(added.SoundID) | static_cast<uint16_t>(added.Land) | static_cast<uint16_t>(added.Water), c.Word);
  }
}

// Replace and Update keep what is not asked for: the sound, the frame, and
// the cue's flags as stored (both at once too) when no condition is given.
TEST(CueEdit, ReplaceAndUpdateKeepWhatIsNotAsked) {
  Busy b;
  const SoundCommandEntry both = b.Cue(3);  // sound 7 with both flags
  ASSERT_TRUE(both.Land && both.Water);
  ASSERT_TRUE(ReplaceCue(b.Level, b.State, Game::TR2, 3, 9, std::nullopt));
  EXPECT_EQ(b.Cue(3).SoundID, 9);
  EXPECT_TRUE(b.Cue(3).Land && b.Cue(3).Water);
  EXPECT_EQ(b.Cue(3).Frame, both.Frame);
  ASSERT_TRUE(UpdateCue(b.Level, b.State, 3, 4, Condition::Land));
  EXPECT_EQ(b.Cue(3).SoundID, 9);
  EXPECT_EQ(b.Cue(3).Frame, 1223);
  EXPECT_TRUE(b.Cue(3).Land && !b.Cue(3).Water);
  ASSERT_TRUE(UpdateCue(b.Level, b.State, 3, 2, std::nullopt));
  EXPECT_TRUE(b.Cue(3).Land && !b.Cue(3).Water);

  // Refused, changing nothing: a frame that cannot be stored, a sound past
  // the map, a row that is no cue.
  const std::vector<int16_t> stream = b.Level.AnimCommands;
  EXPECT_FALSE(UpdateCue(b.Level, b.State, 3, 0, Condition::Water));
  EXPECT_FALSE(UpdateCue(b.Level, b.State, 3, 40000, Condition::Water));
  EXPECT_FALSE(ReplaceCue(b.Level, b.State, Game::TR2, 3, 370, Condition::Water));
  EXPECT_FALSE(ReplaceCue(b.Level, b.State, Game::TR2, 4, 5, Condition::Water));
  EXPECT_FALSE(UpdateCue(b.Level, b.State, -1, 3, Condition::Water));
  EXPECT_EQ(b.Level.AnimCommands, stream);
}

}  // namespace
