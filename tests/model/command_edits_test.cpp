// The edits of commands of every kind: typed fields made into stored words
// and back, checked before anything changes, run through the history and
// undone to the byte.
#include "model/command_edits.h"

#include <gtest/gtest.h>

#include "support/opened_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

using Opened = OpenedCueLevel;

// The effect's number goes in the first of the three value slots and the other two stay zero. The
// condition defaults to Both, which every game here takes.
CommandFields Effect(int64_t frame, int64_t number, Condition where = Condition::Both) {
  return {CommandKind::Effect, frame, {number, 0, 0}, where};
}

// Each case runs one edit on a freshly opened level, walks the block again to see that it still
// parses to its end, then takes a single undo back to the starting bytes.
TEST(CommandEdits, EachRunsThroughTheHistoryAndUndoesToTheByte) {
  struct Case {
    const char* What;
    CommandEditKind Kind;
    int32_t Index;
    CommandFields Fields;
    // Counted from 0, like Index; nullopt when no command is left at that place.
    std::optional<int32_t> Picked;
    int CommandsAfter;
  };
  // The block starts with four commands, so an add leaves five and a delete three. Index -1 adds
  // at the end, which is why the first case picks 4. The three changes cover each way a block can
  // resize: a cue takes three words, an effect three, a move of the origin four and a kill one.
  const Case cases[] = {
      {"an effect added after the others", CommandEditKind::Add, -1, Effect(2, 32), 4, 5},
      {"a jump put first", CommandEditKind::Add, 0, {CommandKind::JumpVelocity, 1, {-20, 15, 0}, Condition::Both}, 0, 5},
      {"a cue made an effect (the same length)", CommandEditKind::Change, 1, Effect(4, 10), 1, 4},
      {"a cue made a move of the origin (a longer one)", CommandEditKind::Change, 2, {CommandKind::MoveOrigin, 1, {1, 2, 3}, {}}, 2, 4},
      {"a cue made a kill (a shorter one)", CommandEditKind::Change, 0, {CommandKind::Kill, 1, {}, {}}, 0, 4},
      {"a deleted command's place goes to the next", CommandEditKind::Delete, 1, {}, 1, 3},
      {"none follows the last one deleted", CommandEditKind::Delete, 3, {}, std::nullopt, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Opened o;
    const std::vector<uint8_t> before = ReadBytes(o.path);
    const CommandEdit edit{c.Kind, kBusyAnimation, c.Index, c.Fields, {}};
    ASSERT_TRUE(CheckCommandEdit(o.doc, edit).Enabled()) << CheckCommandEdit(o.doc, edit).Why;
    const CommandEditDone done = RunCommandEdit(o.doc, edit);
    ASSERT_TRUE(done.Done) << done.Refused;
    EXPECT_EQ(done.Pick, c.Picked);
    const BlockWalk walk = WalkBlock(o.Level(), kBusyAnimation);
    EXPECT_EQ(walk.Commands.size(), static_cast<size_t>(c.CommandsAfter));
    EXPECT_FALSE(walk.Damaged());
    // A delete stores no fields, and its Pick may be empty, so only the other kinds can be looked
    // up by it.
    if (c.Kind != CommandEditKind::Delete) {
      // The expected command is built from the typed fields through CommandOf, so the comparison
      // is between stored forms.
      EXPECT_EQ(walk.Commands[static_cast<size_t>(*done.Pick)].Command, CommandOf(o.Level(), kBusyAnimation, c.Fields));
    }
    o.doc.Undo();
    EXPECT_EQ(WriteLevelBytes(o.Level(), Game::TR2), before);
  }
}

TEST(CommandEdits, RefusalsSayWhyAndChangeNothing) {
  Opened o;
  // Taken before the table because the last case feeds this command's own fields back as a change.
  const AnimCommand first = CommandAt(o.Level(), {kBusyAnimation, 0})->Command;
  struct Case {
    const char* What;
    CommandEdit Edit;
    std::string Why;
  };
  // The numbers sit at or past a limit: 16384 needs a fifteenth bit where an effect's number has
  // fourteen, and 40000 overflows a signed 16-bit word.
  const Case cases[] = {
      {"no such animation", {CommandEditKind::Add, 5000, -1, Effect(1, 1), {}}, "no such animation"},
      {"no command chosen", {CommandEditKind::Delete, kBusyAnimation, -1, {}, {}}, "no command is chosen"},
      {"a place past the block", {CommandEditKind::Change, kBusyAnimation, 9, Effect(1, 1), {}},
       "the chosen row is no command the game reads: it lies past the animation's declared commands, where its block is damaged"},
      {"frame 0", {CommandEditKind::Add, kBusyAnimation, -1, Effect(0, 1), {}}, "frame 0 lies outside what a command of this animation can name"},
      {"an effect number past its bits", {CommandEditKind::Add, kBusyAnimation, -1, Effect(1, 16384), {}}, "Effect must be from 0 to 16383"},
      {"a move past a word", {CommandEditKind::Add, kBusyAnimation, -1, {CommandKind::MoveOrigin, 1, {0, 40000, 0}, {}}, {}},
       "Y must be from -32768 to 32767"},
      {"a sound past the map", {CommandEditKind::Add, kBusyAnimation, -1, {CommandKind::PlaySound, 1, {370, 0, 0}, {}}, {}},
       "sound 370 lies past the sound map"},
      {"a change to what it is", {CommandEditKind::Change, kBusyAnimation, 0, FieldsOf(o.Level(), kBusyAnimation, first), {}},
       "the command is already as given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(CheckCommandEdit(o.doc, c.Edit).Why, c.Why);
    const CommandEditDone done = RunCommandEdit(o.doc, c.Edit);
    EXPECT_FALSE(done.Done);
    EXPECT_EQ(done.Refused, c.Why);
    // All cases share one document, so checking inside the loop ties a stray history entry to the
    // case that made it.
    EXPECT_FALSE(o.doc.History().CanUndo());
  }
}

// TR1 reads an effect's whole word as its number: a condition there would
// run another effect, past the table.
TEST(CommandEdits, TR1EffectsTakeNoCondition) {
  Opened o(0, 1);
  const CommandEdit edit{CommandEditKind::Add, kBusyAnimation, -1, Effect(2, 3, Condition::Land), {}};
  EXPECT_EQ(CheckCommandEdit(o.doc, edit).Why,
            "TR1 reads an effect command's whole word as the effect's number: a condition would make it another effect, past the game's "
            "table (the game may crash)");
  // The same edit without the condition passes, so the condition alone caused the refusal.
  EXPECT_TRUE(CheckCommandEdit(o.doc, {CommandEditKind::Add, kBusyAnimation, -1, Effect(2, 3), {}}).Enabled());
}

TEST(CommandEdits, ALevelAtItsIndexLimitRefusesInItsOwnWords) {
  // The padding pushes the last blocks to the 16-bit index's edge: one more
  // command in an early animation would wrap a later block's index.
  Opened o(65520);
  // A move of the origin is the longest command, four words: a block starting at word 65532 would
  // move to 65536, one past the largest index.
  const CommandEdit add{CommandEditKind::Add, kBusyAnimation, -1, {CommandKind::MoveOrigin, 1, {1, 2, 3}, {}}, {}};
  const CommandEditDone done = RunCommandEdit(o.doc, add);
  EXPECT_FALSE(done.Done);
  EXPECT_NE(done.Refused.find("65535"), std::string::npos) << done.Refused;
  EXPECT_FALSE(o.doc.History().CanUndo());
}

}  // namespace
