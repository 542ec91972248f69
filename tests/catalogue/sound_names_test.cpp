// The sound-name catalogue: the shipped file, sections left out, lines refused.
#include "catalogue/sound_names.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(SoundNames, TheShippedFileNamesEachGamesSounds) {
  const SoundNames names = LoadSoundNames(std::string(HALVESK_DATA_DIR) + "/soundnames.lst");
  // GameOf's result is dereferenced unchecked, so each of these numbers has to map to a game.
  for (const int game : {1, 2, 3}) {
    SCOPED_TRACE(game);
    EXPECT_EQ(SoundName(names, *GameOf(game), 0), "Lara: footstep");
    // A caption is the number followed by the name; without a name it stops after the number, as
    // for sound 15 below.
    EXPECT_EQ(SoundCaption(names, *GameOf(game), 0), "Sound #0: Lara: footstep");
  }
  EXPECT_EQ(SoundName(names, Game::TR1, 69), "T-rex: death");
  EXPECT_EQ(SoundName(names, Game::TR1, 15), "");  // an ID the game has no sound for
  EXPECT_EQ(SoundCaption(names, Game::TR1, 15), "Sound #15");
  // A lower bound, so names can be added to the shipped file without touching the test. ByGame is
  // keyed by the game's number, and at() throws if the section is absent.
  EXPECT_GT(names.ByGame.at(1).size(), 150u);
  // The same ID plays different sounds in different games.
  EXPECT_EQ(SoundName(names, Game::TR2, 44), "Lara: uzi stop");
  EXPECT_EQ(SoundName(names, Game::TR1, 44), "Lara: magnum shot");
  EXPECT_EQ(SoundName(names, Game::TR2, 152), "Skidoo: start");
  EXPECT_EQ(SoundName(names, Game::TR3, 152), "Quad bike: start");
  // 369 is the last ID of TR3's sound map, so this also shows that the upper limit is inclusive.
  EXPECT_EQ(SoundName(names, Game::TR3, 369), "Tony: attack");
  EXPECT_EQ(SoundName(names, Game::TR2, 14), "");  // unused in TR2
  EXPECT_GT(names.ByGame.at(2).size(), 300u);
  EXPECT_GT(names.ByGame.at(3).size(), 350u);
}

TEST(SoundNames, MissingFileOrSectionGivesNoNames) {
  TempDir dir;
  // A missing file is no error here: it gives an empty set.
  EXPECT_TRUE(LoadSoundNames(dir.File("none.lst")).ByGame.empty());
  // A byte-order mark, as some editors write one, is no part of the text.
  const SoundNames names = ParseSoundNames("\xEF\xBB\xBF# only TR2\r\n\n[TR2]\r\n5\tA name\r\n", "x.lst");
  // The line ended in CRLF, and the carriage return must not become part of the name.
  EXPECT_EQ(SoundName(names, Game::TR2, 5), "A name");
  // Here the mark stands directly before the section header, where leaving it in would keep the
  // header from being recognised.
  EXPECT_EQ(ParseSoundNames("\xEF\xBB\xBF[TR1]\n1\tLara\n", "x.lst").ByGame.at(1).at(1), "Lara");
  EXPECT_EQ(SoundName(names, Game::TR1, 5), "");
  EXPECT_EQ(SoundName(names, Game::TR3, 5), "");
}

TEST(SoundNames, BadLinesAreRefusedByNumber) {
  // Each pair is the text to parse and the complete message expected, file name included.
  const std::pair<const char*, const char*> cases[] = {
      {"[TR1]\n256\tToo far\n", "x.lst, line 2: sound 256 lies outside TR1's sound map (0 to 255)"},
      {"[TR3]\n\n370\tToo far\n", "x.lst, line 3: sound 370 lies outside TR3's sound map (0 to 369)"},
      {"[TR2]\n-1\tNegative\n", "x.lst, line 2: sound -1 lies outside TR2's sound map (0 to 369)"},
      {"[TR2]\n7 Lara\n", "x.lst, line 2: expected a sound ID, a tab and a name"},
      {"[TR2]\n7\t\n", "x.lst, line 2: expected a sound ID, a tab and a name"},
      {"[TR4]\n", "x.lst, line 1: unknown section [TR4] (expected [TR1], [TR2] or [TR3])"},
      {"0\tLara\n", "x.lst, line 1: a name before the first section"},
      // A tab or another control character would break the tool's columns.
      {"[TR2]\n5\tA name\twith a tab\n", "x.lst, line 2: the name holds a control character (0x09)"},
      {"[TR1]\n# fine\n6\tBell\x07\n", "x.lst, line 3: the name holds a control character (0x07)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      ParseSoundNames(text, "x.lst");
      ADD_FAILURE() << "taken";
    } catch (const ESoundNames& e) {
      // Converted to a string so that the characters are compared, not two pointers.
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
