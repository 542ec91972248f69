#include "anim/edit_history.h"

#include <gtest/gtest.h>

#include "anim/cue_list.h"
#include "anim/sound_commands.h"
#include "level/level_layout.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

struct Opened {
  TR2_Nivel Level;
  std::vector<uint8_t> Bytes;
};

Opened OpenCueLevel(int game) {
  Opened o;
  o.Bytes = CueLevelBytes(game);
  ReadLevelBytes(o.Bytes, *GameOf(game), o.Level);
  return o;
}

EditorState At(const TR2_Nivel& level, int32_t animation) {
  EditorState s;
  s.CurrentAnimation = animation;
  CollectSoundCommands(level, s);
  return s;
}

// One edit of each kind, as the window makes them.
struct EditCase {
  const char* Kind;
  std::function<bool(TR2_Nivel&)> Edit;
};

std::vector<EditCase> Edits() {
  return {
      {"Add", [](TR2_Nivel& l) { EditorState s = At(l, kBusyAnimation); return AddSoundCommand(l, s, 1, 10 * kBusyAnimation + 4); }},
      {"Replace", [](TR2_Nivel& l) { return ReplaceSoundCommand(l, At(l, kBusyAnimation), 1, int16_t(0x4000 | 0)); }},
      {"Update", [](TR2_Nivel& l) { return UpdateSoundCommand(l, At(l, kBusyAnimation), 0, 7, 10 * kBusyAnimation + 8); }},
      {"Delete", [](TR2_Nivel& l) { EditorState s = At(l, kBusyAnimation); return DeleteSoundCommand(l, s, 2); }},
  };
}

TEST(EditHistory, EachKindUndoesAndRedoesToTheExactBytes) {
  for (int game : {1, 2, 3}) {
    for (const EditCase& c : Edits()) {
      SCOPED_TRACE(std::string(c.Kind) + " in TR" + std::to_string(game));
      Opened o = OpenCueLevel(game);
      const auto cuesBefore = ListCues(o.Level);
      EditHistory h;
      ASSERT_TRUE(h.Do(o.Level, c.Kind, kBusyAnimation, c.Edit));
      const std::vector<uint8_t> after = WriteLevelBytes(o.Level, *GameOf(game));
      ASSERT_NE(after, o.Bytes);
      const auto cuesAfter = ListCues(o.Level);
      EXPECT_FALSE(h.AtSaved());
      EXPECT_EQ(h.UndoLabel(), c.Kind);

      EXPECT_EQ(h.Undo(o.Level), kBusyAnimation);
      EXPECT_EQ(WriteLevelBytes(o.Level, *GameOf(game)), o.Bytes);
      EXPECT_EQ(ListCues(o.Level), cuesBefore);
      EXPECT_TRUE(h.AtSaved());
      EXPECT_EQ(h.RedoLabel(), c.Kind);

      EXPECT_EQ(h.Redo(o.Level), kBusyAnimation);
      EXPECT_EQ(WriteLevelBytes(o.Level, *GameOf(game)), after);
      EXPECT_EQ(ListCues(o.Level), cuesAfter);
    }
  }
}

TEST(EditHistory, ChainUndoneToTheStartIsTheOpenedLevel) {
  Opened o = OpenCueLevel(2);
  EditHistory h;
  std::vector<std::vector<uint8_t>> states{o.Bytes};
  for (int round = 0; round < 25; ++round)
    for (const EditCase& c : Edits()) {
      const size_t recorded = h.Size();
      h.Do(o.Level, c.Kind, kBusyAnimation, c.Edit);
      // An edit that changed nothing (a replace by the same sound) is not recorded.
      if (h.Size() > recorded) states.push_back(WriteLevelBytes(o.Level, Game::TR2));
    }
  ASSERT_GT(states.size(), 50u);
  // Every state on the way back, then forward again.
  for (size_t k = states.size() - 1; k > 0; --k) {
    ASSERT_TRUE(h.CanUndo());
    h.Undo(o.Level);
    ASSERT_EQ(WriteLevelBytes(o.Level, Game::TR2), states[k - 1]) << k;
  }
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(h.Undo(o.Level), -1);
  while (h.CanRedo()) h.Redo(o.Level);
  EXPECT_EQ(WriteLevelBytes(o.Level, Game::TR2), states.back());
}

TEST(EditHistory, SavedStateAndWhatANewEditDiscards) {
  Opened o = OpenCueLevel(3);
  EditHistory h;
  const auto edits = Edits();
  h.Do(o.Level, "Add", kBusyAnimation, edits[0].Edit);
  h.MarkSaved();
  EXPECT_TRUE(h.AtSaved());
  h.Do(o.Level, "Replace", kBusyAnimation, edits[1].Edit);
  EXPECT_FALSE(h.AtSaved());
  h.Undo(o.Level);
  EXPECT_TRUE(h.AtSaved()) << "undone back to what was saved";
  h.Undo(o.Level);
  EXPECT_FALSE(h.AtSaved());
  // A new edit here drops the redo branch, the saved state with it.
  h.Do(o.Level, "Delete", kBusyAnimation, edits[3].Edit);
  EXPECT_FALSE(h.CanRedo());
  h.Undo(o.Level);
  EXPECT_FALSE(h.AtSaved()) << "the saved state is no longer reachable";
  h.Clear();
  EXPECT_TRUE(h.AtSaved());
  EXPECT_FALSE(h.CanUndo());
}

TEST(EditHistory, RefusedAndFailedEditsLeaveLevelAndHistoryAsTheyWere) {
  Opened o = OpenCueLevel(2);
  EditHistory h;
  EXPECT_FALSE(h.Do(o.Level, "Replace", kBusyAnimation, [](TR2_Nivel& l) { return ReplaceSoundCommand(l, At(l, kBusyAnimation), 99, 1); }));
  EXPECT_FALSE(h.CanUndo());
  // An update whose frame turns out bad after its word was stored.
  EXPECT_THROW(h.Do(o.Level, "Update", kBusyAnimation,
                    [](TR2_Nivel& l) {
                      StoreSoundWord(l, At(l, kBusyAnimation), 0, 7);
                      throw std::runtime_error("not a number");
                      return true;
                    }),
               std::runtime_error);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(WriteLevelBytes(o.Level, Game::TR2), o.Bytes);

  // A set edit that fails part way, after an edit was undone: the level,
  // the Undo stack and the Redo stack stay exactly as they were.
  const auto edits = Edits();
  h.Do(o.Level, "Add", kBusyAnimation, edits[0].Edit);
  h.Undo(o.Level);
  ASSERT_TRUE(h.CanRedo());
  EXPECT_THROW(h.Do(o.Level, "Paste", kBusyAnimation,
                    [&](TR2_Nivel& l) {
                      EditorState s = At(l, kBusyAnimation);
                      AddSoundCommand(l, s, 5, 1);
                      DeleteSoundCommand(l, s = At(l, kBusyAnimation), 0);
                      throw std::runtime_error("the level cannot take another command");
                      return true;
                    }),
               std::runtime_error);
  EXPECT_EQ(WriteLevelBytes(o.Level, Game::TR2), o.Bytes);
  EXPECT_FALSE(h.CanUndo());
  ASSERT_TRUE(h.CanRedo());
  EXPECT_EQ(h.RedoLabel(), "Add");
  // The same set reporting that it could not finish, instead of raising.
  EXPECT_FALSE(h.Do(o.Level, "Paste", kBusyAnimation, [&](TR2_Nivel& l) {
    EditorState s = At(l, kBusyAnimation);
    return AddSoundCommand(l, s, 5, 1) && AddSoundCommand(l, s, 7, 2) && ReplaceSoundCommand(l, At(l, kBusyAnimation), 99, 1);
  }));
  EXPECT_EQ(WriteLevelBytes(o.Level, Game::TR2), o.Bytes);
  EXPECT_FALSE(h.CanUndo());
  ASSERT_TRUE(h.CanRedo());
  EXPECT_EQ(h.RedoLabel(), "Add");
  h.Redo(o.Level);
  h.Undo(o.Level);
  EXPECT_EQ(WriteLevelBytes(o.Level, Game::TR2), o.Bytes);
}

// Edits with one merge key join while they rewrite the same words in place
// and nothing was undone or saved between them; anything else starts a new
// change.
TEST(EditHistory, RunsOfTheSameKeyAreOneChange) {
  Opened o = OpenCueLevel(2);
  TR2_Nivel& level = o.Level;
  EditHistory h;
  const EditorState s = At(level, 122);
  auto moveTo = [&](int16_t frame, const std::string& key) {
    return h.Do(level, "move " + std::to_string(frame), 122,
                [&](TR2_Nivel& l) { return UpdateSoundCommand(l, s, 1, 7, StoredFrame(l, 122, frame)); }, key);
  };
  const std::vector<uint8_t> opened = WriteLevelBytes(level, Game::TR2);
  ASSERT_TRUE(moveTo(4, "k"));
  ASSERT_TRUE(moveTo(5, "k"));
  ASSERT_TRUE(moveTo(6, "k"));
  EXPECT_EQ(h.Size(), 1u);
  EXPECT_EQ(h.UndoLabel(), "move 6");
  const std::vector<uint8_t> six = WriteLevelBytes(level, Game::TR2);

  h.MarkSaved();
  ASSERT_TRUE(moveTo(7, "k"));  // after a save: a change of its own
  ASSERT_TRUE(moveTo(8, "other"));
  EXPECT_EQ(h.Size(), 3u);
  EditorState add = At(level, 122);
  h.Do(level, "add", 122, [&](TR2_Nivel& l) { return AddSoundCommand(l, add, 5, StoredFrame(l, 122, 2)); }, "other");
  EXPECT_EQ(h.Size(), 4u) << "an edit that moves words never joins";

  h.Undo(level);
  h.Undo(level);
  h.Undo(level);
  EXPECT_EQ(WriteLevelBytes(level, Game::TR2), six);
  EXPECT_TRUE(h.AtSaved());
  h.Undo(level);
  EXPECT_EQ(WriteLevelBytes(level, Game::TR2), opened);
}

// A run that comes back to where it started (one frame right, then back)
// is no change: no step to undo, and the level is as saved.
TEST(EditHistory, ARunBackToItsStartIsDropped) {
  Opened o = OpenCueLevel(2);
  EditHistory h;
  const EditorState s = At(o.Level, 122);
  const int16_t was = ShownFrame(o.Level, 122, s.SoundCommands[1].Frame);
  for (const int16_t frame : {static_cast<int16_t>(was + 1), was})
    h.Do(o.Level, "move", 122, [&](TR2_Nivel& l) { return UpdateSoundCommand(l, s, 1, 7, StoredFrame(l, 122, frame)); }, "k");
  EXPECT_FALSE(h.CanUndo());
  EXPECT_TRUE(h.AtSaved());
  EXPECT_EQ(WriteLevelBytes(o.Level, Game::TR2), o.Bytes);
}

}  // namespace
