// Cue sets to paste: what a listing gives, what it may not hold, and what
// the animation holds after a paste.
#include "anim/cue_apply.h"

#include <gtest/gtest.h>

#include "level/level_io.h"
#include "level/level_layout.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// The first cue carries extra keys that a listing may hold (level_animation, position,
// sound_name), and they are accepted without having to agree with anything: the name is simply
// "anything". The second sits on the upper limits, frame 32767 and sound 369. No level is passed
// in, so these limits do not depend on one.
TEST(CuePaste, ListingsReadAsCueSets) {
  const std::vector<CueToPaste> cues = ParseCuesToPaste(
      R"([{"moveable": 40, "animation": 7, "level_animation": 300, "position": 9, "frame": 3, "sound": 12,
           "condition": "water", "sound_name": "anything"},
          {"moveable": 0, "animation": 1, "frame": 32767, "sound": 369, "condition": "both"}])", Game::TR2);
  // Stops the test here on a wrong count, since the lines below index both cues.
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[0].Frame, 3);
  EXPECT_EQ(cues[0].Sound, 12);
  EXPECT_EQ(cues[0].Where, Condition::Water);
  EXPECT_EQ(cues[1].Frame, 32767);

  // The number cases lie one step outside their ranges: frame 0, sound 370 and animation 0. Line
  // and column count from 1: in the second text two spaces, the brace, the quoted key, the colon,
  // a space, the 1 and a comma fill columns 1 to 17, so the stray second comma is at column 18.
  const std::pair<const char*, const char*> refused[] = {
      {"hello", "not a cue listing (the text is not JSON at line 1, column 1)"},
      {"[\n  {\"moveable\": 1,,\n", "not a cue listing (the text is not JSON at line 2, column 18)"},
      {R"({"frame": 1})", "not a cue listing (expected an array of cues)"},
      {R"([{"moveable": 0, "animation": 1, "frame": 0, "sound": 1, "condition": "land"}])",
       "cue 1: \"frame\" must be a whole number from 1 to 32767 (it is 0)"},
      {R"([{"moveable": 0, "animation": 1, "frame": 1, "sound": 370, "condition": "land"}])",
       "cue 1: \"sound\" must be a whole number from 0 to 369 (it is 370)"},
      {R"([{"moveable": 0, "animation": 0, "frame": 1, "sound": 1, "condition": "land"}])",
       "cue 1: \"animation\" must be a whole number from 1 to 2147483647 (it is 0)"},
      {R"([{"moveable": 0, "animation": 1, "frame": 1, "sound": 1, "condition": "air"}])",
       "cue 1: \"condition\" must be \"both\", \"land\" or \"water\""},
      {R"([{"moveable": 0, "animation": 1, "frame": 1, "sound": 1, "condition": "land", "volume": 3}])",
       "cue 1: unknown key \"volume\""},
  };
  for (const auto& [text, message] : refused) {
    SCOPED_TRACE(text);
    try {
      ParseCuesToPaste(text, Game::TR2);
      ADD_FAILURE() << "taken";
    } catch (const ECueListing& e) {
      // rfind with position 0 can match only at the very start, so this asks that the message
      // begin with the expected text and allows more after it.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

// A listing nested thousands deep, or holding a huge value where a number
// belongs, is refused with a short message: nothing walks it recursively
// and nothing prints it whole.
TEST(CueListing, DeepOrHugeValuesAreRefusedBriefly) {
  TR2_Nivel level;
  ReadLevelBytes(CueLevelBytes(2), Game::TR2, level);
  // The brackets balance, so the text is well-formed JSON and it is the depth alone that has it
  // refused.
  const std::string deep = "[{\"moveable\":" + std::string(100000, '[') + std::string(100000, ']') +
                           ",\"animation\":1,\"frame\":1,\"sound\":1,\"condition\":\"both\"}]";
  const std::string longText = "[{\"moveable\":\"" + std::string(100000, 'x') +
                               "\",\"animation\":1,\"frame\":1,\"sound\":1,\"condition\":\"both\"}]";
  // The expected texts are fragments to be found anywhere in the message. The condition made of
  // brackets also holds an escaped quote: a scan that took it for the end of the string would go
  // on to count the brackets after it as nesting.
  const std::pair<std::string, const char*> cases[] = {
      {deep, "not a cue listing (values are nested deeper than an array of cues"},
      {"[{\"moveable\": [0], \"animation\": 1}]", "not a cue listing (values are nested deeper"},
      // Brackets inside a name are text, not nesting.
      {"[{\"moveable\": 0, \"animation\": 1, \"frame\": 1, \"sound\": 1, \"condition\": \"[[[[\\\"]]\"}]",
       "cue 1: \"condition\" must be"},
      {longText, "cue 1: \"moveable\" must be a whole number from 0 to "},
      {"[{\"moveable\": {}, \"animation\": 1}]", "not a cue listing (values are nested deeper"},
      {"[{\"moveable\": true, \"animation\": 1}]", "\"moveable\" must be a whole number from 0 to "},
  };
  for (const auto& [text, message] : cases) {
    // Cut to 60 characters, so that a failure does not print hundreds of thousands of brackets.
    SCOPED_TRACE(text.substr(0, 60));
    // Both readers have to refuse each text: the one for pasting, which knows no level, and the
    // one that reads a listing against a level.
    for (const bool paste : {true, false}) {
      try {
        if (paste) {
          ParseCuesToPaste(text, Game::TR2);
        } else {
          ParseCueListing(text, level, Game::TR2);
        }
        ADD_FAILURE() << "taken";
      } catch (const ECueListing& e) {
        const std::string what = e.what();
        // For the long text the wording is checked with the paste reader only; read against the
        // level, it must still be refused, and briefly.
        if (paste || text != longText) {
          EXPECT_NE(what.find(message), std::string::npos) << what;
        }
        // The long value is 100000 characters, so a message that quoted it whole would fail here.
        EXPECT_LT(what.size(), 200u);
      }
    }
  }
}

// Frames are checked against the animation they go into: one whose stored
// word would pass 32767 (the animation starts late in the level's frame
// numbering) is refused before anything changes, never wrapped.
TEST(CueListing, FramesThatWouldWrapAreRefusedWhole) {
  TR2_Nivel level;
  ReadLevelBytes(CueLevelBytes(2), Game::TR2, level);
  // Moveable 1's animation 3 (level animation 122) starts at frame 1220.
  const TR2_Nivel before = level;
  // The first cue fits and the second does not, so the error has to name cue 2, counting from 1.
  const std::string listing = R"([{"moveable": 1, "animation": 3, "frame": 2, "sound": 1, "condition": "land"},
                                  {"moveable": 1, "animation": 3, "frame": 32000, "sound": 1, "condition": "land"}])";
  try {
    ParseCueListing(listing, level, Game::TR2);
    ADD_FAILURE() << "taken";
  } catch (const ECueListing& e) {
    // Frame 1 is stored as the animation's start, 1220, so frame n is stored as 1219 + n. The
    // largest n that stays within 32767 is 31548, while 32000 would be stored as 33219.
    EXPECT_EQ(std::string(e.what()), "cue 2: \"frame\" must be a whole number from 1 to 31548 in this animation (it is 32000)");
  }
  std::vector<WantedCue> wanted = ParseCueListing(R"([{"moveable": 1, "animation": 3, "frame": 2, "sound": 1, "condition": "land"}])",
                                                  level, Game::TR2);
  // Added after parsing, so the bad frame gets past the reader's check and ApplyCueListing has to
  // refuse it by itself.
  wanted.push_back({1, 3, 32000, 1, Condition::Land});
  EXPECT_THROW(ApplyCueListing(level, wanted), ECueListing);
  // Compares the whole level as written to bytes, so the valid cue ahead of the refused one must
  // not have been applied either.
  EXPECT_EQ(WriteLevelBytes(level, Game::TR2), WriteLevelBytes(before, Game::TR2));
}

// Cues carry their moveable's object ID beside its index, as the games key
// moveables: listed, parsed from a listing, and pasted.
TEST(CuePaste, CuesCarryTheirMoveablesObjectID) {
  TR2_Nivel level;
  ReadLevelBytes(CueLevelBytes(2), Game::TR2, level);
  // An ID unlike the index 1, so that a mix-up of the two would show.
  level.Moveables[1].ObjectID = 77;
  for (const CueRow& r : ListCues(level)) EXPECT_EQ(r.ObjectID, level.Moveables[r.Moveable].ObjectID);
  EXPECT_EQ(ListCues(level, 1).front().ObjectID, 77u);
  const std::vector<WantedCue> wanted =
      ParseCueListing(R"([{"moveable": 1, "animation": 3, "frame": 2, "sound": 1, "condition": "land"}])", level, Game::TR2);
  EXPECT_EQ(wanted.at(0).ObjectID, 77u);
  for (const WantedCue& w : PastedInto(level, 1, 3, {{4, 1, Condition::Land}}, false)) EXPECT_EQ(w.ObjectID, 77u);
}

// The animation starts with four cues and two are pasted: appending leaves six, replacing leaves
// two.
TEST(CuePaste, PastedAfterTheAnimationsOwnOrInTheirPlace) {
  TR2_Nivel level;
  ReadLevelBytes(CueLevelBytes(2), Game::TR2, level);
  const std::vector<CueToPaste> cues{{4, 1, Condition::Land}, {6, 0, Condition::Both}};
  const std::vector<CueRow> own = ListCues(level, 1, 3);
  ASSERT_EQ(own.size(), 4u);
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    // Each round works on its own copy, so the replacing round does not start from the appended
    // cues.
    TR2_Nivel copy = level;
    // The result is 1 in both rounds although two cues are pasted, so it is not a count of cues.
    EXPECT_EQ(ApplyCueListing(copy, PastedInto(copy, 1, 3, cues, replace)), 1);
    const std::vector<CueRow> now = ListCues(copy, 1, 3);
    ASSERT_EQ(now.size(), replace ? 2u : 6u);
    // Runs only when appending: the animation's own cues must keep their places at the front, in
    // order.
    for (size_t i = 0; !replace && i < own.size(); ++i) {
      EXPECT_EQ(now[i].Frame, own[i].Frame);
      EXPECT_EQ(now[i].Sound, own[i].Sound);
      EXPECT_EQ(now[i].Where, own[i].Where);
    }
    // Counting from the end finds the pasted cues in both rounds: at indexes 4 and 5 of six, or 0
    // and 1 of two.
    EXPECT_EQ(now[now.size() - 2].Frame, 4);
    EXPECT_EQ(now[now.size() - 2].Where, Condition::Land);
    EXPECT_EQ(now.back().Sound, 0);
    // The rest of the level keeps its cues.
    EXPECT_EQ(ListCues(copy, 0), ListCues(level, 0));
  }
}

}  // namespace
