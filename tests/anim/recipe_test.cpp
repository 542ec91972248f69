// Recipes: CSV tables a person writes, read with names or numbers and
// several frames a cell, refused line by line, and added to the level once.
#include "anim/recipe.h"

#include <gtest/gtest.h>

#include "level/level_io.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// Name tables the rows are looked up in. Moveable 30 has a name although the level from
// CueLevel(3) does not hold it, and sounds 7 and 8 share the word "holstering", so the tests can
// reach both the absent and the ambiguous refusal.
struct Books {
  Books() {
    moveables.Names[0] = "Lara";
    moveables.Names[1] = "Lara pistol animations";
    moveables.Names[2] = "Lara shotgun animations";
    moveables.Names[30] = "Winston";
  }
  Mov_Descrip moveables;
  SoundNames sounds = ParseSoundNames("[TR3]\n5\tLara: climbing up\n7\tLara: holstering guns\n8\tLara: holstering shotgun\n", "soundnames.lst");
  EffectNames effects = ParseEffectNames("[TR3]\n6\tChandelier\t278\n32\tLara: footprint and footstep\n", "effectnames.lst");
  RecipeNames Names() const { return {moveables, sounds, effects}; }
};

std::string Recipe(const std::string& rows) { return std::string(kRecipeHeader) + "\n" + rows; }

// Frames in a cell count from 1 within the animation, while a command stores the level's frame
// number: frame 2 of an animation starting at 1220 becomes 1220 + 2 - 1 = 1221.
TEST(Recipe, RowsMakeCommandsByNameOrNumber) {
  const TR2_Nivel level = CueLevel(3);
  const Books books;
  struct Case {
    const char* What;
    std::string Row;
    std::vector<AnimCommand> Commands;  // of moveable 1's third animation (frames from 1220)
  };
  // A condition is folded into the value word: "land" turns sound 5 into 0x4005 and "left foot"
  // turns effect 32 (0x20) into 0x4020, while "both" and an empty cell add no bits. A cell with
  // several frames gives one command per frame, in the order written.
  const Case cases[] = {
      {"a sound by its name, any case and punctuation", "Lara pistol animations,3,sound,2,LARA_CLIMBING_UP,land",
       {{CommandKind::PlaySound, {1221, 0x4005, 0}}}},
      {"several frames in one cell", "1,3,Play sound,\"1 and 3\",7,", {{CommandKind::PlaySound, {1220, 7, 0}}, {CommandKind::PlaySound, {1222, 7, 0}}}},
      {"a list of frames", "pistol,3,effect,\"2, 4, 6\",chandelier,both",
       {{CommandKind::Effect, {1221, 6, 0}}, {CommandKind::Effect, {1223, 6, 0}}, {CommandKind::Effect, {1225, 6, 0}}}},
      {"TR3's foot", "1,3,effect,5,32,left foot", {{CommandKind::Effect, {1224, 0x4020, 0}}}},
      {"a move of the origin", "1,3,move origin,,\"-256 0 512\",", {{CommandKind::MoveOrigin, {-256, 0, 512}}}},
      {"a jump", "1,3,jump_velocity,,-20 15,", {{CommandKind::JumpVelocity, {-20, 15, 0}}}},
      {"a kill", "1,3,kill,,,", {{CommandKind::Kill, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const RecipeCommands got = CommandsOfRecipe(ReadRecipe(Recipe(c.Row + "\n")), level, Game::TR3, books.Names());
    std::vector<AnimCommand> commands;
    for (const WantedCommand& w : got.Commands) {
      // The full name, the fragment "pistol" and the number 1 must all resolve to the same
      // moveable. The animation stays counted from 1, as in the row.
      EXPECT_EQ(w.Moveable, 1u);
      EXPECT_EQ(w.Animation, 3);
      commands.push_back(w.Command);
    }
    // Comparing the whole vector checks order and count too, so a frame dropped from a list or
    // given twice fails.
    EXPECT_EQ(commands, c.Commands);
  }
}

TEST(Recipe, EveryRefusedLineIsToldWithItsNumber) {
  const TR2_Nivel level = CueLevel(3);
  const Books books;
  const std::string text = Recipe(
      "Lara pistol animations,3,sound,11,7,\n"   // 2: past the animation's 10 frames
      "# a note,,,,,\n"                         // 3: passed over
      "\n"
      "Laara,1,sound,1,7,\n"                    // 5
      "1,9,sound,1,7,\n"                        // 6
      "1,3,fly,1,7,\n"                          // 7
      "1,3,sound,1,holstering,\n"               // 8: two sounds hold the word
      "1,3,sound,1,9,\n"                        // 9: not defined
      "1,3,kill,2,,\n"                          // 10
      "1,3,effect,1,6,left foot\n"              // 11: no foot but the footprint's
      "Winston,1,sound,1,7,\n");                // 12: a moveable the level does not hold
  // Caught by hand because the text matters as well as the type: one exception carries all the
  // refusals, in line order and joined by newlines, so a bad row does not hide the ones after it.
  try {
    CommandsOfRecipe(ReadRecipe(text), level, Game::TR3, books.Names());
    ADD_FAILURE() << "taken";
  } catch (const ECueListing& e) {
    EXPECT_EQ(std::string(e.what()),
              "line 2: frame 11 lies outside the animation's 10 frames\n"
              "line 5: no moveable is named \"Laara\"\n"
              "line 6: the moveable has no animation \"9\" (it has 4, from 1)\n"
              "line 7: \"fly\" is no kind of command (sound, effect, move_origin, jump_velocity, empty_hands, kill)\n"
              "line 8: \"holstering\" names more than one sound: 7 (Lara: holstering guns), 8 (Lara: holstering shotgun)\n"
              "line 9: sound 9 is not defined by the level (the cue would be silent)\n"
              "line 10: kill takes no frame and no condition\n"
              "line 11: \"left foot\" is no condition (land, water, both)\n"
              "line 12: no moveable \"Winston\" here");
  }
  // Over a game's levels a moveable the level lacks is passed by.
  const RecipeCommands skipped = CommandsOfRecipe(ReadRecipe(Recipe("Winston,1,sound,1,7,\n")), level, Game::TR3, books.Names(), true);
  EXPECT_TRUE(skipped.Commands.empty());
  EXPECT_EQ(skipped.Skipped, std::vector<std::string>{"line 2: no moveable \"Winston\" here"});
  // Text that is no recipe.
  for (const auto& [bad, why] : {std::pair<std::string, std::string>{"moveable,animation\n1,2\n", "line 1: a recipe starts with the line \"" + std::string(kRecipeHeader) + "\""},
                                 {Recipe("1,3,sound,1,7,,extra\n"), "line 2: 7 cells, past the recipe's six (put a cell with commas in quotes)"},
                                 {Recipe("1,3,sound,\"1, 2,7,\n"), "line 2: not CSV (error parsing data while strict checking enabled)"}}) {
    SCOPED_TRACE(bad);
    try {
      // These faults lie in the text itself, so ReadRecipe raises them alone, before any level or
      // name table is involved.
      ReadRecipe(bad);
      ADD_FAILURE() << "taken";
    } catch (const ECueListing& e) {
      EXPECT_EQ(std::string(e.what()), why);
    }
  }
  // The header is recognised despite capitals, spaces after the commas and a CRLF ending.
  EXPECT_TRUE(IsRecipe("Moveable, Animation, Kind, Frame, Value, Condition\r\n"));
  EXPECT_FALSE(IsRecipe("[{\"kind\": \"kill\"}]"));
}

TEST(Recipe, AppliedTwiceChangesNothingTheSecondTime) {
  TR2_Nivel level = CueLevel(3);
  const Books books;
  // Sound 7 at frame 3 is held already; the rest is added after the commands.
  const RecipeCommands r = CommandsOfRecipe(ReadRecipe(Recipe("1,3,sound,\"3, 4\",7,\n1,3,effect,2,32,right foot\n")), level, Game::TR3,
                                            books.Names());
  // The result is 1 although two commands are added, so it does not count commands; both go to the
  // same animation.
  EXPECT_EQ(ApplyRecipe(level, r.Commands), 1);
  const BlockWalk walk = WalkBlock(level, kBusyAnimation);
  // Four commands were there before and two are new. Frame 3 of the first row adds none, since
  // sound 7 is already held there.
  ASSERT_EQ(walk.Commands.size(), 6u);
  // Frame 4 is stored as 1220 + 4 - 1 = 1223.
  EXPECT_EQ(walk.Commands[4].Command, (AnimCommand{CommandKind::PlaySound, {1223, 7, 0}}));
  // "right foot" leaves the effect word at plain 32, unlike "left foot", which sets 0x4000.
  EXPECT_EQ(walk.Commands[5].Command, (AnimCommand{CommandKind::Effect, {1221, 32, 0}}));
  // The whole level is kept as bytes, so a second run that altered anything written to the file,
  // not just this block, would show.
  const std::vector<uint8_t> once = WriteLevelBytes(level, Game::TR3);
  EXPECT_EQ(ApplyRecipe(level, r.Commands), 0);
  EXPECT_EQ(WriteLevelBytes(level, Game::TR3), once);
}

}  // namespace
