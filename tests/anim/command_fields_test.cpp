// Commands as typed: the fields made into stored words and read back.
#include "anim/command_fields.h"

#include <gtest/gtest.h>

#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// Each row is checked in both directions: typed fields must build the stored command, and the
// stored command, read into fields and built again, must come back unchanged. The condition is
// stored in the top bits of the second word: 0x8020 is 32 with the water bit 0x8000, 0x4007 is 7
// with the land bit 0x4000.
TEST(CommandFields, FieldsAndStoredWordsGoBothWays) {
  const TR2_Nivel level = CueLevel(2);
  // Animation 122 starts at frame 1220: a frame typed as 3 is stored as 1222.
  struct Case {
    const char* What;
    CommandFields Fields;
    AnimCommand Stored;
  };
  const Case cases[] = {
      {"an effect in water", CommandFields{CommandKind::Effect, 3, {32, 0, 0}, Condition::Water}, {CommandKind::Effect, {1222, static_cast<int16_t>(0x8020), 0}}},
      {"a sound on land", {CommandKind::PlaySound, 1, {7, 0, 0}, Condition::Land}, {CommandKind::PlaySound, {1220, 0x4007, 0}}},
      {"a move of the origin", {CommandKind::MoveOrigin, 1, {-512, 0, 1024}, Condition::Both}, {CommandKind::MoveOrigin, {-512, 0, 1024}}},
      {"a jump", {CommandKind::JumpVelocity, 1, {-20, 15, 0}, Condition::Both}, {CommandKind::JumpVelocity, {-20, 15, 0}}},
      {"a kill", {CommandKind::Kill, 1, {}, Condition::Both}, {CommandKind::Kill, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(CommandOf(level, kBusyAnimation, c.Fields), c.Stored);
    // Compared as stored commands, so a field the kind does not store, such as the frame of a
    // jump, need not survive the trip.
    EXPECT_EQ(CommandOf(level, kBusyAnimation, FieldsOf(level, kBusyAnimation, c.Stored)), c.Stored);
  }
}

}  // namespace
