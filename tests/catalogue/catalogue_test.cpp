/*
 * Checks how moveable names are read from a catalogue file: LoadCatalogue fills a Mov_Descrip from
 * one game's section, NameOf looks up an ID in it, and MoveableNameBook keeps a separate set for
 * each game it has loaded. The tests write small catalogues into a temporary folder, load them and
 * compare the stored names, while one reads the shipped file instead. Several load into the same
 * object more than once, because what an earlier load left there matters: another game's names
 * replace it, an unchanged file may be skipped, and a failed read keeps what it had stored.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "platform/errors.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// The text goes to the file byte for byte, so the line endings and the missing end markers in the
// test strings are what the reader meets.
void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// TR1's lines end in CRLF and TR2's in LF, so one file covers both endings. The TR2 section also
// holds a line with another tag and a tab indent, a repeated ID 12, two IDs far beyond the others,
// and an entry after the end marker.
const char* const kTwoGames =
    "<catalogue>\r\n"
    "<game id=\"TR1\">\r\n"
    "  <moveables>\r\n"
    "    <moveable id=\"0\" name=\"Lara one\" icon=\"\"/>\r\n"
    "  </moveables>\r\n"
    "<game id=\"TR2\">\n"
    "  <moveables>\n"
    "    <moveable id=\"0\" name=\"Object zero\" icon=\"\"/>\n"
    "    <moveable id=\"12\" name=\"Object twelve\" icon=\"\"/>\n"
    "\t<thing id=\"13\" name=\"\" icon=\"x\"/>\n"
    "    <moveable id=\"12\" name=\"Twelve again\" icon=\"\"/>\n"
    "    <moveable id=\"400\" name=\"Too far\" icon=\"\"/>\n"
    "    <moveable id=\"65535\" name=\"Far too far\" icon=\"\"/>\n"
    "  </moveables>\n"
    "    <moveable id=\"14\" name=\"After the end\" icon=\"\"/>\n";

TEST(Catalogue, ReadsTheSectionOfTheGame) {
  TempDir dir;
  WriteText(dir.File("trresources.lst"), kTwoGames);
  Mov_Descrip names;
  names.Names[13] = "kept";
  LoadCatalogue(names, dir.File("trresources.lst"), 2);
  EXPECT_EQ(names.Names[0], "Object zero");
  EXPECT_EQ(names.Names[12], "Twelve again") << "a repeated ID: the later name wins";
  EXPECT_EQ(names.Names[13], "") << "an empty name is stored";
  EXPECT_EQ(names.Names[14], "") << "lines after the end marker are never read";
  // IDs 400 and 65535 both have names in the section, yet the load passes over them without an
  // error and the lookup gives an empty name.
  EXPECT_EQ(NameOf(names, 400), "");
  EXPECT_EQ(NameOf(names, 65535), "");

  // A TR1 level after it: names are the game's, and IDs that TR1's
  // section lacks have none (never the TR2 names read before).
  LoadCatalogue(names, dir.File("trresources.lst"), 1);
  // ID 12 was "Twelve again" after the TR2 load and must now be empty, which shows that a load
  // also clears the IDs its section does not list.
  EXPECT_EQ(names.Names[0], "Lara one");
  EXPECT_EQ(names.Names[12], "");
}

// Each game keeps its own names: a TR1 and a TR2 level read one after the
// other (or open at once) name their moveables from their own sections.
TEST(Catalogue, EachGameKeepsItsNames) {
  TempDir dir;
  WriteText(dir.File("trresources.lst"), kTwoGames);
  MoveableNameBook book;
  book.Load(dir.File("trresources.lst"), Game::TR2);
  // Loaded second on purpose: if the book shared one set of names, this would overwrite TR2's and
  // the checks on IDs 0 and 12 below would fail.
  book.Load(dir.File("trresources.lst"), Game::TR1);
  EXPECT_EQ(NameOf(book.For(Game::TR1), 0), "Lara one");
  EXPECT_EQ(NameOf(book.For(Game::TR2), 0), "Object zero");
  EXPECT_EQ(NameOf(book.For(Game::TR2), 12), "Twelve again");
  EXPECT_EQ(NameOf(book.For(Game::TR1), 12), "");
  EXPECT_EQ(NameOf(book.For(Game::TR3), 0), "") << "a game not read yet has no names";
  static_assert(!std::is_convertible_v<int, Game>, "a game is one of the three, never a bare number");
}

// Section header and end marker must match exactly. An altered header means the section is not
// found, which is no error; an altered end marker is taken for another entry, whose ID text is
// empty, and so fails as a number.
TEST(Catalogue, FaultyFiles) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // nullptr: no error
    int namedBeforeIt;  // names stored before the failure
  };
  // Ends without a marker so that each case can add its own ending. ID 5 is stored before the
  // faulty line is reached.
  const std::string head = "<game id=\"TR3\">\n  <moveables>\n    <moveable id=\"5\" name=\"Five\" icon=\"\"/>\n";
  const Case cases[] = {
      {"header with a trailing blank", "<game id=\"TR3\"> \n  <moveables>\n    <moveable id=\"5\" name=\"Five\" icon=\"\"/>\n  </moveables>\n",
       nullptr, 0},
      {"no section for the game", "<game id=\"TR2\">\n  <moveables>\n  </moveables>\n", nullptr, 0},
      {"missing end marker", head, "'' is not a valid integer value", 1},
      {"end marker with one blank", head + " </moveables>\n", "'' is not a valid integer value", 1},
      {"end marker with three blanks", head + "   </moveables>\n", "'' is not a valid integer value", 1},
      {"blank line", head + "\n  </moveables>\n", "'' is not a valid integer value", 1},
      {"ID that is no number", head + "    <moveable id=\"x7\" name=\"Bad\" icon=\"\"/>\n  </moveables>\n",
       "'x7' is not a valid integer value", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteText(dir.File("cat"), c.text);
    Mov_Descrip names;
    if (c.error) {
      // Returning normally counts as a failure here, and only EConvertError is caught, so an
      // exception of another type fails the test too.
      try {
        LoadCatalogue(names, dir.File("cat"), 3);
        ADD_FAILURE() << "no error";
      } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      LoadCatalogue(names, dir.File("cat"), 3);
    }
    // The count serves only as zero or not zero: names read before the failure stay, they are not
    // rolled back.
    EXPECT_EQ(names.Names[5], c.namedBeforeIt ? "Five" : "");
  }
}

TEST(Catalogue, MissingFileWarnsAndKeepsNames) {
  MessageRecorder messages;
  Mov_Descrip names;
  names.Names[1] = "kept";
  LoadCatalogue(names, "/nonexistent/trresources.lst", 1);
  // An assertion that stops the test, since the lines below index the first message.
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].Text, "The Catalogue file doesn\u00B4t exist");
  EXPECT_EQ(messages.Shown[0].Caption, "oops");
  EXPECT_EQ(messages.Shown[0].Icon, MsgIcon::Warning);
  EXPECT_EQ(names.Names[1], "kept");
}

// The catalogue shipped beside the editor reads cleanly for all three games.
TEST(Catalogue, ShippedCatalogueNamesEveryGame) {
  for (int game : {1, 2, 3}) {
    Mov_Descrip names;
    LoadCatalogue(names, HALVESK_DATA_DIR "/trresources.lst", game);
    EXPECT_EQ(names.Names[0], "Lara") << game;
  }
}

TEST(Catalogue, ReadsAgainOnlyWhatCouldHaveChanged) {
  // A second read of the same unchanged file for the same game stores the
  // same names and is skipped; a rewritten file, another game in between or
  // a read that failed part-way are read again.
  TempDir dir;
  const std::string path = dir.File("trresources.lst");
  WriteText(path, kTwoGames);
  Mov_Descrip names;
  LoadCatalogue(names, path, 2);
  // A marker no catalogue holds: if it survives the next load, the read was skipped; if it is
  // gone, the file was read again.
  names.Names[0] = "touched";
  LoadCatalogue(names, path, 2);
  EXPECT_EQ(names.Names[0], "touched");

  LoadCatalogue(names, path, 1);
  LoadCatalogue(names, path, 2);
  EXPECT_EQ(names.Names[0], "Object zero");

  std::string changed = kTwoGames;
  // "Object zero" has 11 characters and its replacement 10, so the file's size changes along with
  // its content.
  changed.replace(changed.find("Object zero"), 11, "Object nil");
  WriteText(path, changed);
  LoadCatalogue(names, path, 2);
  EXPECT_EQ(names.Names[0], "Object nil");

  // With no end marker the read throws, but only after "Cut" is stored. The second attempt must
  // throw again and overwrite "touched", so a failed read never counts as done.
  WriteText(path, "<game id=\"TR2\">\n  <moveables>\n    <moveable id=\"0\" name=\"Cut\" icon=\"\"/>\n");
  EXPECT_THROW(LoadCatalogue(names, path, 2), EConvertError);
  names.Names[0] = "touched";
  EXPECT_THROW(LoadCatalogue(names, path, 2), EConvertError);
  EXPECT_EQ(names.Names[0], "Cut");
}

}  // namespace
