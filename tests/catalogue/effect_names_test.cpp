// The effect-name catalogue: the shipped file against the engines' tables,
// the foot TR3 reads from an effect word, and the lines refused.
#include "catalogue/effect_names.h"

#include <gtest/gtest.h>

#include "catalogue/sound_names.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(EffectNames, TheShippedFileNamesEachGamesEffects) {
  const EffectNames names = LoadEffectNames(std::string(HALVESK_DATA_DIR) + "/effectnames.lst");
  const SoundNames sounds = LoadSoundNames(std::string(HALVESK_DATA_DIR) + "/soundnames.lst");
  // Every number of each game's table, from 0 (TR1's own 17 and TRX's 3
  // more; TR2's 32; TR3's 60), and no more.
  const struct {
    Game game;
    size_t count;
  } tables[] = {{Game::TR1, 20}, {Game::TR2, 32}, {Game::TR3, 60}};
  for (const auto& t : tables) {
    SCOPED_TRACE(VersionOf(t.game));
    // With the size equal to the count and each number from 0 to count - 1 found below, an entry
    // past the table's end has no room. A wrong size ends the test here.
    ASSERT_EQ(names.ByGame.at(VersionOf(t.game)).size(), t.count);
    for (int n = 0; n < static_cast<int>(t.count); ++n) EXPECT_TRUE(FindEffect(names, t.game, n)) << n;
    EXPECT_EQ(EffectCaption(names, t.game, 0), "Turn 180°");
    // The count is the first number past the table, so no name is found and the caption falls back
    // to the number: "Effect 20" for TR1.
    EXPECT_EQ(EffectCaption(names, t.game, static_cast<int>(t.count)), "Effect " + std::to_string(t.count));
  }
  EXPECT_EQ(FindEffect(names, Game::TR1, 5)->Sounds, (std::vector<int16_t>{99, 147, 70}));  // the earthquake
  // Joins the two catalogues: the sound ID listed for the effect is looked up among the same
  // game's sound names, so both shipped files have to agree.
  EXPECT_EQ(SoundName(sounds, Game::TR1, FindEffect(names, Game::TR1, 3)->Sounds[0]), "Lara: bubbles");
  EXPECT_EQ(FindEffect(names, Game::TR2, 6)->Name, "Chandelier");
  EXPECT_EQ(FindEffect(names, Game::TR2, 6)->Sounds, (std::vector<int16_t>{278}));
  EXPECT_EQ(FindEffect(names, Game::TR3, 5)->Sounds, (std::vector<int16_t>{163}));  // TR3's flood is another sound than TR2's
  EXPECT_TRUE(FindEffect(names, Game::TR3, 12)->Sounds.empty());
}

TEST(EffectNames, Tr3ReadsTheFootprintsFootFromTheTopBits) {
  const struct {
    Game game;
    // Kept unsigned because 0x8000 does not fit an int16_t and would be a narrowing error in these
    // braces; the call casts it.
    uint16_t word;
    // Empty where no foot applies: another effect than 32, or another game than TR3.
    std::optional<std::string> foot;
  } cases[] = {
      {Game::TR3, 0x4000 | 32, "left foot"},
      {Game::TR3, 0x8000 | 32, "right foot"},
      {Game::TR3, 32, "right foot"},  // anything but 0x4000 is the right foot
      {Game::TR3, 0x4000 | 3, std::nullopt},
      {Game::TR2, 0x4000 | 32, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(FootOf(c.game, static_cast<int16_t>(c.word)), c.foot);
  }
  // 0xC000 | 27 is 0xC01B, negative once cast; the low 14 bits alone (0x3FFF) give 27, so neither
  // the foot bits nor the sign may reach the number.
  EXPECT_EQ(EffectNumberOf(static_cast<int16_t>(0xC000 | 27)), 27);
}

TEST(EffectNames, LinesTheFileCannotMeanAreRefusedNamingThem) {
  TempDir dir;
  // A file that is not there gives an empty catalogue, not an exception.
  EXPECT_TRUE(LoadEffectNames(dir.File("none.lst")).ByGame.empty());
  // One text covers a byte order mark, CRLF beside LF line ends, and numbers out of order.
  const EffectNames names = ParseEffectNames("\xEF\xBB\xBF[TR2]\r\n6\tChandelier\t278\r\n5\tFlood\t79,80\n", "x.lst");
  EXPECT_EQ(FindEffect(names, Game::TR2, 5)->Sounds, (std::vector<int16_t>{79, 80}));
  const std::pair<const char*, const char*> refused[] = {
      {"[TR1]\n16384\tToo far\n", "x.lst, line 2: effect 16384 lies outside 0 to 16383"},
      {"[TR1]\n3 Bubbles\n", "x.lst, line 2: expected an effect number, a tab and a name"},
      {"[TR1]\n3\tBubbles\t\n", "x.lst, line 2: an empty field"},
      {"[TR1]\n3\tBubbles\t37,x\n", "x.lst, line 2: expected the sound IDs it plays, comma-separated, within TR1's sound map (0 to 255)"},
      {"[TR1]\n3\tBubbles\t300\n", "x.lst, line 2: expected the sound IDs it plays, comma-separated, within TR1's sound map (0 to 255)"},
      {"[TR1]\n3\tBubbles\t37\tmore\n", "x.lst, line 2: the name holds a control character (0x09)"},
      {"[TR4]\n", "x.lst, line 1: unknown section [TR4] (expected [TR1], [TR2] or [TR3])"},
      {"3\tBubbles\n", "x.lst, line 1: a name before the first section"},
  };
  for (const auto& [text, why] : refused) {
    SCOPED_TRACE(text);
    try {
      ParseEffectNames(text, "x.lst");
      // Reached only when the parse did not throw; without it an accepted line would pass
      // unnoticed, as the message is compared only in the handler.
      ADD_FAILURE() << "taken";
    } catch (const EEffectNames& e) {
      EXPECT_EQ(std::string(e.what()), why);
    }
  }
}

}  // namespace
