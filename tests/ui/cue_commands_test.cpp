// The Edit menu: undo and redo to the exact bytes, copy and paste of cues
// between levels.
#include "support/editor_window.h"

namespace {

// Undo and redo of an edit made in another animation bring that animation
// into view, under its moveable.
TEST_F(EditorWindow, UndoShowsTheAnimationItChanged) {
  Open(Level("undo.tr2", 2));
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  ASSERT_EQ(w->ListSoundAnim->count(), 3);
  ChooseMoveable(0);
  w->ListAnim->setCurrentRow(5);
  w->Undo1->trigger();
  EXPECT_EQ(w->ListMoveables->currentIndex(), 1);
  EXPECT_EQ(w->ListAnim->currentRow(), 2);
  EXPECT_EQ(program->Editor.CurrentAnimation, 122);
  EXPECT_EQ(w->ListSoundAnim->count(), 4);
  ChooseMoveable(0);
  w->Redo1->trigger();
  EXPECT_EQ(w->ListAnim->currentRow(), 2);
  EXPECT_EQ(w->ListSoundAnim->count(), 3);
}

TEST_F(EditorExtras, EachEditUndoesAndRedoesToTheExactBytesAndLists) {
  struct Case {
    const char* Undo;  // the Undo item's caption after the edit
    std::function<void(PrincipalFrm*)> Edit;
  };
  const Case cases[] = {
      {"&Undo Add Sound # 7 Frame: 4 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListBox1->setCurrentRow(3);
         w->Edit1->setText("4");
         w->Button1->click();
       }},
      {"&Undo Replace Sound # 0 Frame: 3 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListSoundAnim->setCurrentRow(1);
         w->ListBox1->setCurrentRow(0);
         w->Button2->click();
       }},
      {"&Undo Update Sound # 5 Frame: 9 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListSoundAnim->setCurrentRow(0);
         w->CheckBox2->setChecked(true);
         w->Edit1->setText("9");
         w->Button6->click();
       }},
      {"&Undo Delete Sound # 5 Frame: 0 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListSoundAnim->setCurrentRow(2);
         w->Button3->click();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Undo);
    Open(Level("undo.tr2", 2));
    ChooseBusyAnimation();
    const std::vector<uint8_t> before = LevelNow(Game::TR2);
    const std::vector<std::string> rowsBefore = Rows(w->ListSoundAnim);
    EXPECT_FALSE(w->Undo1->isEnabled());

    c.Edit(w);
    const std::vector<uint8_t> after = LevelNow(Game::TR2);
    const std::vector<std::string> rowsAfter = Rows(w->ListSoundAnim);
    ASSERT_NE(after, before);
    EXPECT_TRUE(program->Doc.Unsaved());
    EXPECT_EQ(w->Undo1->text().toStdString(), c.Undo);

    w->Undo1->trigger();
    EXPECT_EQ(LevelNow(Game::TR2), before);
    EXPECT_EQ(Rows(w->ListSoundAnim), rowsBefore);
    EXPECT_EQ(MarkerTexts(), rowsBefore);
    EXPECT_FALSE(program->Doc.Unsaved()) << "undone back to the file as opened";
    EXPECT_FALSE(w->Undo1->isEnabled());

    w->Redo1->trigger();
    EXPECT_EQ(LevelNow(Game::TR2), after);
    EXPECT_EQ(Rows(w->ListSoundAnim), rowsAfter);
    EXPECT_TRUE(program->Doc.Unsaved());
    EXPECT_TRUE(prompts.Boxes.empty());
    if (program->Doc.Unsaved()) prompts.Answers.push_back(Answer::No);
  }
}

// Copy and paste of cues: from one level's animation to another level's, as
// the tool's listing on the clipboard; the paste asks what it must, and is
// one step to undo.
TEST_F(EditorExtras, CuesCopiedFromOneLevelPasteIntoAnother) {
  Open(Level("from.tr2", 2));
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(2);  // the cue one frame before the start
  w->Button3->click();
  w->ListSoundAnim->clearSelection();
  w->CopyCues1->trigger();
  const std::string copied = QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(copied, CueListingText(ListCues(program->Doc.Level(), 1, 3), &program->SoundNameBook, Game::TR2));
  EXPECT_EQ(ListedGame(copied), 2);
  EXPECT_EQ(ParseCuesToPaste(copied, Game::TR2).size(), 3u);
  prompts.Answers.push_back(Answer::No);  // the first level's edit is not saved

  const std::string to = Level("to.tr2", 2);
  Open(to);
  const std::vector<uint8_t> opened = LevelNow(Game::TR2);
  ChooseBusyAnimation();
  const std::vector<std::string> own = Rows(w->ListSoundAnim);
  ASSERT_EQ(own.size(), 4u);
  const std::vector<std::string> pasted{"Sound # 5 Frame: 1", "Sound # 7 Frame: 3", "Sound # 7 Frame: 2"};

  // Added after the animation's own cues, or in their place; Cancel leaves it.
  struct Case {
    Answer Choice;
    std::vector<std::string> Expected;
  };
  std::vector<std::string> after = own;
  after.insert(after.end(), pasted.begin(), pasted.end());
  for (const Case& c : {Case{Answer::Cancel, own}, Case{Answer::Yes, after}, Case{Answer::No, pasted}}) {
    prompts.Answers.push_back(c.Choice);
    w->PasteCues1->trigger();
    EXPECT_EQ(Rows(w->ListSoundAnim), c.Expected);
    if (c.Choice != Answer::Cancel) w->Undo1->trigger();
    EXPECT_EQ(LevelNow(Game::TR2), opened);
  }
  EXPECT_EQ(prompts.Questions.back(),
            "Add the 3 cues after the 4 cues of Lara pistol animations, Animation #3?\n\n"
            "Yes adds them after its own; No puts them in place of its own.");
  EXPECT_TRUE(prompts.Boxes.empty());

  // A sound this level lacks, or a frame past the end, is told first.
  QApplication::clipboard()->setText(
      R"([{"moveable": 0, "animation": 1, "frame": 12, "sound": 9, "condition": "land"}])");
  prompts.Answers.push_back(Answer::Cancel);
  w->PasteCues1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  EXPECT_NE(prompts.Questions.back().find("does not define Sound #9"), std::string::npos);
  prompts.Answers.insert(prompts.Answers.end(), {Answer::Yes, Answer::Yes});  // silent, then add after
  w->PasteCues1->trigger();
  EXPECT_NE(prompts.Questions.back().find("Frame 12 of the pasted cues lies past the animation's last frame (10)"),
            std::string::npos);
  EXPECT_EQ(Rows(w->ListSoundAnim).back(), "Sound # 9 Frame: 12");

  // Cues of a TR1 level: the same IDs are other sounds in TR2, told with
  // the sound each ID is in either game before anything changes.
  w->Undo1->trigger();
  QApplication::clipboard()->setText(
      R"([{"moveable": 0, "animation": 1, "frame": 2, "sound": 44, "condition": "land", "game": "TR1"}])");
  prompts.Answers.push_back(Answer::Cancel);
  w->PasteCues1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  EXPECT_NE(prompts.Questions.back().find("These cues were listed from a TR1 level; this level is TR2"), std::string::npos);
  EXPECT_NE(prompts.Questions.back().find("Sound #44: in TR1 Lara: magnum shot, in TR2 Lara: uzi stop"), std::string::npos)
      << prompts.Questions.back();

  // Text that is no listing changes nothing and says why.
  QApplication::clipboard()->setText("hello");
  w->PasteCues1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  ASSERT_FALSE(prompts.Boxes.empty());
  EXPECT_EQ(prompts.Boxes.back().Text, "The clipboard holds no cue listing (the text is not JSON at line 1, column 1).");
}

}  // namespace
