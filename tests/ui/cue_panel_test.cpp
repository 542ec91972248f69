// The cue panel: its fields and buttons, the edits they make and refuse, the
// rows of a damaged block, silent cues, and playing a cue.
#include "support/editor_window.h"

namespace {

TEST_F(EditorWindow, LandAndWaterAreExclusive) {
  w->CheckBox1->setChecked(true);
  w->CheckBox2->setChecked(true);
  EXPECT_FALSE(w->CheckBox1->isChecked());
  w->CheckBox1->click();
  EXPECT_FALSE(w->CheckBox2->isChecked());
  EXPECT_TRUE(w->CheckBox1->isChecked());

  Open(Level("flags.tr2", 2));
  ChooseBusyAnimation();
  struct Case {
    int row;
    bool land, water;
    const char* frame;
  };
  for (const Case& c : {Case{0, true, false, "1"}, Case{2, false, true, "0"}, Case{1, false, false, "3"},
                        Case{3, false, true, "2"}}) {  // both flags: Water wins
    w->ListSoundAnim->setCurrentRow(c.row);
    EXPECT_EQ(w->CheckBox1->isChecked(), c.land) << c.row;
    EXPECT_EQ(w->CheckBox2->isChecked(), c.water) << c.row;
    EXPECT_EQ(w->Edit1->text().toStdString(), c.frame) << c.row;
  }
}

TEST_F(EditorWindow, ReplaceKeepsTheFrameUpdateKeepsTheSound) {
  Open(Level("edit.tr2", 2));
  ChooseBusyAnimation();
  const int32_t first = program->Editor.SoundCommands[0].Position;

  w->ListSoundAnim->setCurrentRow(0);  // sound 5, land, frame 1
  w->ListBox1->setCurrentRow(3);        // Sound #7
  w->CheckBox2->setChecked(true);
  w->Button2->click();
  EXPECT_EQ(Rows(w->ListSoundAnim)[0], "Sound # 7 Frame: 1");
  EXPECT_EQ(static_cast<uint16_t>(program->Doc.Level().AnimCommands[static_cast<size_t>(first) + 2]), 0x8007);
  EXPECT_EQ(w->ListSoundAnim->currentRow(), 0) << "the cue stays picked";
  EXPECT_EQ(w->ListAnim->currentRow(), 2);

  w->ListSoundAnim->setCurrentRow(1);  // sound 7, frame 3
  w->Edit1->setText("6");
  w->CheckBox1->setChecked(true);
  w->Button6->click();
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 6");
  EXPECT_EQ(static_cast<uint16_t>(program->Doc.Level().AnimCommands[static_cast<size_t>(first) + 5]), 0x4007);

  // Delete asks nothing and lists the animation without the command.
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  EXPECT_EQ(Rows(w->ListSoundAnim),
            (std::vector<std::string>{"Sound # 7 Frame: 6", "Sound # 5 Frame: 0", "Sound # 7 Frame: 2"}));
  EXPECT_TRUE(prompts.Boxes.empty()) << (prompts.Boxes.empty() ? "" : prompts.Boxes[0].Text);
}

TEST_F(EditorWindow, FrameFieldErrors) {
  Open(Level("frames.tr2", 2));
  ChooseBusyAnimation();
  const std::vector<std::string> rows = Rows(w->ListSoundAnim);

  // Update Changes with an empty frame: the error shown, and nothing
  // stored, neither the frame nor the condition.
  w->ListSoundAnim->setCurrentRow(1);
  w->CheckBox1->setChecked(true);
  w->Edit1->clear();
  const size_t word = static_cast<size_t>(program->Editor.SoundCommands[1].Position) + 2;
  w->Button6->click();
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_EQ(prompts.Boxes[0].Text, "'' is not a valid integer value.");
  EXPECT_EQ(prompts.Boxes[0].Icon, MsgIcon::Error);
  EXPECT_EQ(static_cast<uint16_t>(program->Doc.Level().AnimCommands[word]), 7);
  EXPECT_EQ(program->Doc.Level().AnimCommands[word - 1], 1222);
  EXPECT_EQ(Rows(w->ListSoundAnim), rows);
  EXPECT_EQ(w->ListSoundAnim->currentRow(), 1);
  EXPECT_FALSE(program->Doc.Unsaved());

  // Frames no cue can hold are refused before anything changes, by Update
  // Changes and by Add alike.
  for (const char* frame : {"0", "-5", "99999", "65536", "32767"}) {
    SCOPED_TRACE(frame);
    w->Edit1->setText(frame);
    w->Button6->click();
    EXPECT_EQ(prompts.Boxes.back().Text,
              std::string("Frame ") + frame + " lies outside what a cue of this animation can name (1 to 31548); the animation has 10 frames.");
    EXPECT_FALSE(program->Doc.Unsaved());
  }
  prompts.Boxes.resize(1);
  EXPECT_TRUE(prompts.Questions.empty());

  // A frame past the end is taken only when the user says yes to it: the
  // question offers Yes and Cancel, declining being all there is to No.
  w->Edit1->setText("11");
  prompts.Answers.push_back(Answer::Cancel);
  w->Button6->click();
  EXPECT_FALSE(program->Doc.Unsaved());
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(prompts.QuestionChoices[0], Choices::YesCancel);
  EXPECT_EQ(prompts.Questions[0],
            "Frame 11 lies past the animation's last frame (10): the game never plays it, so the sound would not be heard. "
            "Use it anyway?");
  prompts.Answers.push_back(Answer::Yes);
  w->Button6->click();
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 11");
  EXPECT_EQ(prompts.Boxes.size(), 1u);
  w->Undo1->trigger();
  EXPECT_EQ(Rows(w->ListSoundAnim), rows);
  w->ListSoundAnim->setCurrentRow(1);
  w->Edit1->clear();

  // Add with an empty field, then with text that is not a number.
  w->ListBox1->setCurrentRow(0);
  w->Button1->click();
  ASSERT_EQ(prompts.Boxes.size(), 2u);
  EXPECT_EQ(prompts.Boxes[1].Text, "Not a valid Frame Number");
  EXPECT_EQ(prompts.Boxes[1].Caption, "Ooops\u00A1");
  EXPECT_EQ(prompts.Boxes[1].Icon, MsgIcon::None);
  w->Edit1->setText("x1");
  w->Button1->click();
  EXPECT_EQ(prompts.Boxes.back().Text, "'x1' is not a valid integer value.");
  EXPECT_EQ(Rows(w->ListSoundAnim), rows);
}

TEST_F(EditorWindow, RefusedEditSaysWhyAndChangesNothing) {
  Open(Level("full.tr2", 2, 65522));
  ChooseBusyAnimation();
  const std::vector<int16_t> stream = program->Doc.Level().AnimCommands;
  w->ListBox1->setCurrentRow(0);
  w->Edit1->setText("2");
  w->Button1->click();
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_NE(prompts.Boxes[0].Text.find("Nothing was changed"), std::string::npos);
  EXPECT_EQ(program->Doc.Level().AnimCommands, stream);
  EXPECT_FALSE(program->Doc.Unsaved());
}

TEST_F(EditorWindow, PlayButtonsAskForABankOnTR2) {
  Open(Level("bankless.tr2", 2));
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->ListBox1->setCurrentRow(0);
  for (QPushButton* play : {w->Button5, w->Button4}) {
    prompts.Boxes.clear();
    play->click();
    ASSERT_EQ(prompts.Boxes.size(), 1u);
    EXPECT_EQ(prompts.Boxes[0].Text,
              "For Tr2 and Tr3 you need Open a SFX File\n\nOpen the game's MAIN.SFX with File, Open SFX... to hear its "
              "sounds.");
    EXPECT_EQ(prompts.Boxes[0].Caption, "Oops\u00A1");
  }
  // The preview plays on in silence, saying why on its own line, not in a box
  // that would hold the animation until answered.
  prompts.Boxes.clear();
  w->PreviewAction->setChecked(true);
  w->Preview->PlayButton->click();
  EXPECT_TRUE(w->Preview->Playing());
  w->Preview->AdvancePlayback(3);
  EXPECT_TRUE(prompts.Boxes.empty());
  EXPECT_TRUE(w->Preview->NoteLabel->isVisibleTo(w->Preview));
  EXPECT_NE(w->Preview->NoteLabel->text().toStdString().find("Playing without sound"), std::string::npos);
  w->Preview->PlayButton->click();
  EXPECT_FALSE(w->Preview->NoteLabel->isVisibleTo(w->Preview));
}

TEST_F(EditorWindow, PlayOnTR1PlaysFromTheLevelFile) {
  std::vector<std::vector<uint8_t>>& played = RecordPlayed();
  Open(Level("samples.phd", 1));
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);  // sound 5 -> details 0 -> sample 0
  w->Button5->click();
  w->ListBox1->setCurrentRow(2);
  w->Button4->click();
  SetWaveSink({});
  EXPECT_TRUE(prompts.Boxes.empty());
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], WaveImage({1, 2, 3, 4}));
}

TEST_F(EditorWindow, PlayAfterSaveFindsTheMovedSamples) {
  // A save after an add moves the TR1 samples in the file by the command's
  // six bytes; playing afterwards must still find them.
  std::vector<std::vector<uint8_t>>& played = RecordPlayed();
  Open(Level("moved.phd", 1));
  ChooseBusyAnimation();
  w->ListBox1->setCurrentRow(2);
  w->Edit1->setText("4");
  w->Button1->click();
  w->Guardar_TR->trigger();
  w->Button4->click();
  SetWaveSink({});
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], WaveImage({1, 2, 3, 4}));
}

// A damaged block (one command declared, its block running on past it):
// the rows read from past the declared command are listed as damaged, are
// never edited (their buttons greyed, the Delete key refused with a word),
// stay off the timeline, and a Delete of the real cue removes it alone.
TEST_F(EditorExtras, DamagedBlockRowsAreShownAndNeverEdited) {
  const std::string path =
      EditedLevel("damaged.tr2", Game::TR2, [](TR2_Nivel& l, EditorState&) { l.Animations[kBusyAnimation].NumAnimCommands = 1; });
  Open(path);
  const std::vector<uint8_t> opened = LevelNow(Game::TR2);
  ChooseBusyAnimation();
  const std::vector<std::string> rows = Rows(w->ListSoundAnim);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "Sound # 5 Frame: 1");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(QString::fromStdString(rows[i]).endsWith(" (damaged)")) << rows[i];
  EXPECT_EQ(w->Timeline->Markers().size(), 1u);
  w->ListSoundAnim->setCurrentRow(2);
  EXPECT_FALSE(w->Button3->isEnabled());
  EXPECT_FALSE(w->Button6->isEnabled());
  QTest::keyClick(w->ListSoundAnim, Qt::Key_Delete);
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_NE(prompts.Boxes[0].Text.find("This row is not a cue"), std::string::npos);
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  EXPECT_FALSE(program->Doc.Unsaved());

  w->ListSoundAnim->setCurrentRow(0);
  ASSERT_TRUE(w->Button3->isEnabled());
  w->Button3->click();
  EXPECT_EQ(program->Doc.Level().Animations[kBusyAnimation].NumAnimCommands, 0);
  // Exactly the real cue's three words went.
  std::vector<int16_t> words = ReadLevelFile(path).Level.AnimCommands;
  const uint16_t at = program->Doc.Level().Animations[kBusyAnimation].AnimCommand;
  words.erase(words.begin() + at, words.begin() + at + 3);
  EXPECT_EQ(program->Doc.Level().AnimCommands, words);
}

// A sound ID typed under the level sound list: Add and Replace take any
// sound of the game, a silent cue for one the level does not define.
TEST_F(EditorExtras, AnySoundIdTypedForAddAndReplace) {
  Open(Level("ids.tr2", 2));
  ChooseBusyAnimation();
  w->Edit1->setText("2");
  struct Case {
    const char* Typed;
    int Row;      // the level sound row it picks, or -1
    bool CanAdd;
  };
  for (const Case& c : {Case{"7", 3, true}, Case{"9", -1, true}, Case{"370", -1, false}, Case{"x", -1, false}}) {
    SCOPED_TRACE(c.Typed);
    w->SoundIdField->clear();
    QTest::keyClicks(w->SoundIdField, c.Typed);
    EXPECT_EQ(w->ListBox1->currentRow(), c.Row);
    EXPECT_EQ(w->ListBox1->selectedItems().isEmpty(), c.Row < 0);
    EXPECT_EQ(w->Button1->isEnabled(), c.CanAdd);
  }
  // What is wrong is said where it was typed, under the list and on Add,
  // and no other sound's line stays there.
  const std::pair<const char*, const char*> wrong[] = {
      {"370", "Sound #370 lies past TR2's sound map (0 to 369)"},
      {"x", "\"x\" is no sound ID: type a whole number from 0 to 369"},
  };
  for (const auto& [typed, said] : wrong) {
    w->SoundIdField->clear();
    QTest::keyClicks(w->SoundIdField, "7");
    ASSERT_TRUE(w->SoundInfo->text().startsWith("Sound #7"));
    w->SoundIdField->clear();
    QTest::keyClicks(w->SoundIdField, typed);
    EXPECT_EQ(w->SoundInfo->text().toStdString(), said);
    EXPECT_EQ(w->SoundIdField->toolTip().toStdString(), said);
    EXPECT_EQ(w->Button1->toolTip().toStdString(), said);
  }
  w->SoundIdField->clear();
  QTest::keyClicks(w->SoundIdField, "9");
  EXPECT_FALSE(w->SoundIdField->toolTip().isEmpty());
  w->Button1->click();
  EXPECT_EQ(Rows(w->ListSoundAnim).back(), "Sound # 9 Frame: 2");
  EXPECT_EQ(w->ListSoundAnim->item(4)->toolTip().toStdString(), "The level has no Sound # 9 (Lara: reloading): nothing plays");
  // Picking a row fills the field in.
  w->ListBox1->setCurrentRow(0);
  EXPECT_EQ(w->SoundIdField->text().toStdString(), "0");
  w->ListSoundAnim->setCurrentRow(4);
  w->Button2->click();
  EXPECT_EQ(Rows(w->ListSoundAnim).back(), "Sound # 0 Frame: 2");
}

#ifndef _WIN32
// (SDL's dummy driver plays in real time with no device; Windows' own
// playback has no such stand-in, and a machine without a device plays
// nothing at all.)
TEST_F(EditorExtras, PlayReturnsAtOnceAndASecondPlayOrCloseStopsIt) {
  // A second of sound on SDL's dummy driver, which plays in real time.
  CloseAudioOutput();
  qputenv("SDL_AUDIODRIVER", "dummy");
  const std::string path = dir.File("long.phd");
  WriteBytes(path, CueLevelBytes(1, 0, std::vector<uint8_t>(22050, 128)));
  Open(path);
  w->ListBox1->setCurrentRow(2);
  bool busyWhenTimerFired = false, fired = false;
  QTimer::singleShot(50, [&] {
    fired = true;
    busyWhenTimerFired = AudioBusy();
  });
  w->Button4->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 5000));
  EXPECT_TRUE(busyWhenTimerFired) << "the timer fired while the sound was still playing";
  EXPECT_TRUE(prompts.Boxes.empty());
  w->Button4->click();  // starts again from its beginning
  EXPECT_TRUE(AudioBusy());
  w->close();
  EXPECT_FALSE(AudioBusy()) << "closing the window stops the sound";
  CloseAudioOutput();
  qputenv("SDL_AUDIODRIVER", "disk");
}
#endif

TEST_F(EditorExtras, SilentCuesAreMarkedAndCounted) {
  // A cue of sound 9, which the level does not define, in the busy animation.
  const std::string path = EditedLevel("silent.tr2", Game::TR3, [](TR2_Nivel& level, EditorState& s) {
    ASSERT_TRUE(AddSoundCommand(level, s, 9, 10 * kBusyAnimation + 5));
  });

  Open(path);
  EXPECT_EQ(w->StatusLine->text().toStdString(), "TR3  \u00B7  silent.tr2  \u00B7  5 cues  \u00B7  1 without a sound  \u00B7  3 problems");
  ChooseBusyAnimation();
  ASSERT_EQ(w->ListSoundAnim->count(), 5);
  EXPECT_EQ(w->ListSoundAnim->item(4)->text().toStdString(), "Sound # 9 Frame: 6");
  EXPECT_EQ(w->ListSoundAnim->item(4)->toolTip().toStdString(), "The level has no Sound # 9 (Lara: reloading): nothing plays");
  // A cue whose frame lies outside its animation is marked too, with why.
  EXPECT_EQ(w->ListSoundAnim->item(2)->text().toStdString(), "Sound # 5 Frame: 0");
  EXPECT_EQ(w->ListSoundAnim->item(2)->toolTip().toStdString(), "Frame 0 lies outside the animation's 10 frames: the game never plays it");
  EXPECT_FALSE(w->ListSoundAnim->item(2)->icon().isNull());
  EXPECT_TRUE(w->ListSoundAnim->item(1)->icon().isNull());
  // Cues and level sounds say their sound's name when pointed at.
  EXPECT_EQ(w->ListSoundAnim->item(0)->toolTip().toStdString(), "Sound #5: Lara: climbing up");
  EXPECT_EQ(w->ListBox1->item(0)->toolTip().toStdString(), "Sound #0: Lara: footstep");
  EXPECT_EQ(w->Timeline->Markers()[0].Name.toStdString(), "Lara: climbing up");
  std::vector<bool> silent;
  for (const TimelineMarker& m : w->Timeline->Markers()) silent.push_back(m.Silent);
  EXPECT_EQ(silent, (std::vector<bool>{false, false, false, false, true}));

  // Deleting it leaves none; the status line follows the edits.
  w->ListSoundAnim->setCurrentRow(4);
  w->Button3->click();
  EXPECT_EQ(w->StatusLine->text().toStdString(),
            "TR3  \u00B7  silent.tr2  \u00B7  4 cues  \u00B7  0 without a sound  \u00B7  2 problems  \u00B7  unsaved changes");
}

}  // namespace
