// Command listings: read with their readable fields or their operands, the
// operands winning; applied whole or not at all; a listing of sounds alone
// keeping the other commands.
#include "anim/command_apply.h"

#include <gtest/gtest.h>

#include "level/level_io.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// Moveable 1's third animation is the busy one (level-wide 122, frames from 1220).
constexpr const char* kBusy = R"("moveable": 1, "animation": 3)";

// Puts the busy animation's address before each entry's own fields, so a case gives only its kind
// and values. The text is longer than "[" once an entry is in, which is what puts the comma before
// the second and later ones. A single kill gives [{"moveable": 1, "animation": 3, "kind":
// "kill"}].
std::string Listing(std::initializer_list<std::string> entries) {
  std::string text = "[";
  for (const std::string& e : entries) text += (text.size() > 1 ? ", {" : "{") + std::string(kBusy) + ", " + e + "}";
  return text + "]";
}

TEST(CommandListing, ReadableFieldsAndOperandsMakeTheSameWords) {
  const TR2_Nivel level = CueLevel(3);
  struct Case {
    const char* What;
    std::string Entry;
    AnimCommand Command;
  };
  // Frames are listed from 1 within the animation but stored level-wide: frame 3 is 1220 + 3 - 1 =
  // 1222. The left foot adds 0x4000 to effect 32 (0x20), giving 0x4020, or 16416 as a plain
  // operand. Operands a kind does not take stay 0, since all three are compared.
  const Case cases[] = {
      {"an effect by its fields", R"("kind": "effect", "frame": 3, "effect": 32, "foot": "left foot")",
       {CommandKind::Effect, {1222, 0x4020, 0}}},
      {"the same by its operands", R"("kind": "effect", "operands": [1222, 16416])", {CommandKind::Effect, {1222, 0x4020, 0}}},
      {"a sound in water", R"("kind": "sound", "frame": 1, "sound": 5, "condition": "water")",
       {CommandKind::PlaySound, {1220, static_cast<int16_t>(0x8005), 0}}},
      {"a move of the origin", R"("kind": "move_origin", "x": -256, "y": 0, "z": 512)", {CommandKind::MoveOrigin, {-256, 0, 512}}},
      {"a jump", R"("kind": "jump_velocity", "vertical": -15, "horizontal": 20)", {CommandKind::JumpVelocity, {-15, 20, 0}}},
      {"empty hands", R"("kind": "empty_hands")", {CommandKind::EmptyHands, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Read as TR3, the game for which a footprint effect may name its foot.
    const CommandListing listing = ParseCommandListing(Listing({c.Entry}), level, Game::TR3);
    ASSERT_EQ(listing.Commands.size(), 1u);
    EXPECT_EQ(listing.Commands[0].Command, c.Command);
    EXPECT_TRUE(listing.Notes.empty());
  }
  // Fields that disagree with the operands are told, and the operands kept.
  const CommandListing told =
      ParseCommandListing(Listing({R"("kind": "effect", "operands": [1222, 32], "frame": 4, "effect": 32, "effect_name": "any")"}), level, Game::TR3);
  // Operand 1222 is frame 1222 - 1220 + 1 = 3, so the 4 is told. The effect number agrees with its
  // operand and brings no note.
  EXPECT_EQ(told.Notes, std::vector<std::string>{"command 1: \"frame\" is 4, the operands say 3; the operands are kept"});
  EXPECT_EQ(told.Commands[0].Command, (AnimCommand{CommandKind::Effect, {1222, 32, 0}}));
}

TEST(CommandListing, RefusalsNameTheEntry) {
  const TR2_Nivel level = CueLevel(2);
  // Messages are compared whole, and commands are counted from 1. The second comma of the broken
  // text is its 18th character. The highest frame is 31548 because 1220 + 31548 - 1 = 32767, the
  // most a 16-bit word holds.
  const std::pair<std::string, const char*> cases[] = {
      {"[{\"kind\": \"kill\",,", "not a command listing (the text is not JSON at line 1, column 18)"},
      {Listing({R"("kind": "kill")", R"("kind": "fly")"}),
       "command 2: \"kind\" must be one of \"move_origin\", \"jump_velocity\", \"empty_hands\", \"kill\", \"sound\", \"effect\" (it is \"fly\")"},
      {Listing({R"("kind": "kill", "speed": 3)"}), "command 1: unknown key \"speed\""},
      {Listing({R"("kind": "jump_velocity", "operands": [1, 2, 3])"}),
       "command 1: \"operands\" must be an array of 2 whole numbers, the words after a jump_velocity opcode"},
      {Listing({R"("kind": "move_origin", "operands": [1, 40000, 3])"}),
       "command 1 operand 2: \"operand\" must be a whole number from -32768 to 32767 (it is 40000)"},
      {Listing({R"("kind": "effect", "frame": 0, "effect": 1)"}), "command 1: \"frame\" must be a whole number from 1 to 31548 (it is 0)"},
      {Listing({R"("kind": "move_origin", "x": 1, "y": 2)"}), "command 1: \"z\" is missing"},
      {Listing({R"("kind": "effect", "frame": 1, "effect": 32, "foot": "left foot")"}),
       "command 1: \"foot\" is \"left foot\" or \"right foot\", for TR3's footprint effect"},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    try {
      // Read as TR2, so the foot that the TR3 test accepts is refused here.
      ParseCommandListing(text, level, Game::TR2);
      // Reached only when the parse returns without throwing.
      ADD_FAILURE() << "taken";
    } catch (const ECueListing& e) {
      EXPECT_EQ(std::string(e.what()), why);
    }
  }
}

TEST(CommandListing, AppliedWholeOrNotAtAll) {
  TR2_Nivel level = CueLevel(2);
  // The busy animation's four cues made an effect, a kill and a move.
  const CommandListing listing = ParseCommandListing(
      Listing({R"("kind": "effect", "frame": 2, "effect": 3)", R"("kind": "kill")", R"("kind": "move_origin", "x": 1, "y": 2, "z": 3)"}), level,
      Game::TR2);
  EXPECT_FALSE(listing.SoundsOnly);
  // Three commands give 1, all of them being for one animation: the result does not count
  // commands.
  EXPECT_EQ(ApplyCommandListing(level, listing.Commands), 1);
  const BlockWalk walk = WalkBlock(level, kBusyAnimation);
  ASSERT_EQ(walk.Commands.size(), 3u);
  EXPECT_FALSE(walk.Damaged());
  EXPECT_EQ(walk.Commands[2].Command, (AnimCommand{CommandKind::MoveOrigin, {1, 2, 3}}));
  EXPECT_EQ(ApplyCommandListing(level, listing.Commands), 0);  // already so

  // A listing that names a damaged block is refused, and what it changed
  // before is put back.
  TR2_Nivel damaged = CueLevel(2);
  // The animation's AnimCommand is the index of its block's first word, so the walk stops before
  // reading any command.
  damaged.AnimCommands[damaged.Animations[kBusyAnimation].AnimCommand] = 77;  // no opcode
  // The whole level is written out, so the comparison below covers counts and offsets as well as
  // the command words.
  const std::vector<uint8_t> was = WriteLevelBytes(damaged, Game::TR2);
  // The undamaged animation comes first, so there is an edit to put back when the second is
  // refused.
  std::vector<WantedCommand> both = {{0, 1, {CommandKind::Kill, {}}}, {1, 3, {CommandKind::Kill, {}}}};
  EXPECT_THROW(ApplyCommandListing(damaged, both), ECueListing);
  EXPECT_EQ(WriteLevelBytes(damaged, Game::TR2), was);
}

TEST(CommandListing, SoundsAloneAreCues) {
  const TR2_Nivel level = CueLevel(2);
  const CommandListing listing = ParseCommandListing(Listing({R"("kind": "sound", "frame": 2, "sound": 7, "condition": "land")"}), level, Game::TR2);
  EXPECT_TRUE(listing.SoundsOnly);
  // The parsed command holds the level-wide frame 1220 + 2 - 1 = 1221; the cue made from it is
  // back to frame 2 of its animation.
  const std::vector<WantedCue> cues = CuesOfListing(level, listing.Commands);
  ASSERT_EQ(cues.size(), 1u);
  EXPECT_EQ(cues[0].Frame, 2);
  EXPECT_EQ(cues[0].Sound, 7);
  EXPECT_EQ(cues[0].Where, Condition::Land);
  EXPECT_EQ(cues[0].ObjectID, 1u);
}

}  // namespace
