// The Uses and Problems tab: the cues of a sound and the level's problems,
// each leading to its cue, and Retarget.
#include "support/editor_window.h"

#include "ui/commands_view.h"

namespace {

// The Uses and Problems tab: the cues of the picked or typed sound and the
// level's problems, each row leading to its cue; Edit, Retarget sound, one
// step to undo.
TEST_F(EditorExtras, UsesAndProblemsLeadToTheirCuesAndRetargetMendsThem) {
  const std::string path = EditedLevel("review.tr2", Game::TR2, [](TR2_Nivel& level, EditorState& s) {
    ASSERT_TRUE(AddSoundCommand(level, s, 9, 10 * kBusyAnimation + 5));  // undefined: silent
  });
  Open(path);
  const std::vector<uint8_t> opened = LevelNow(Game::TR2);

  // The level sound picked lists its uses; so does a sound typed.
  w->ListBox1->setCurrentRow(2);  // Sound #5
  EXPECT_EQ(Rows(w->Review->ListUses), (std::vector<std::vector<std::string>>{
                                   {"Lara pistol animations", "Animation #3", "1", "1", "land"},
                                   {"Lara pistol animations", "Animation #3", "3", "0", "water"}}));
  EXPECT_EQ(w->Review->UsesBox->title().toStdString(), "Uses of Sound #5: Lara: climbing up \u00B7 2 cues");
  // A sound is found by its name too.
  w->Review->FindSound->lineEdit()->clear();
  QTest::keyClicks(w->Review->FindSound->lineEdit(), "Holstering");
  EXPECT_EQ(w->Review->UsesBox->title().toStdString(), "Uses of Sound #7: Lara: holstering guns \u00B7 2 cues");
  w->Review->FindSound->lineEdit()->clear();
  QTest::keyClicks(w->Review->FindSound->lineEdit(), "9");
  EXPECT_EQ(Rows(w->Review->ListUses), (std::vector<std::vector<std::string>>{
                                   {"Lara pistol animations", "Animation #3", "5", "6", "both"}}));
  w->Review->FindSound->lineEdit()->clear();
  QTest::keyClicks(w->Review->FindSound->lineEdit(), "zz");
  EXPECT_EQ(w->Review->ListUses->topLevelItemCount(), 0);

  // A row double-clicked brings its animation and cue up on the first tab.
  QTest::keyClicks(w->Review->FindSound->lineEdit(), "\b\bSound #7");
  ASSERT_EQ(w->Review->ListUses->topLevelItemCount(), 2);
  w->TabControl1->setCurrentWidget(w->ReviewPage);
  Activate(w->Review->ListUses, 1);
  EXPECT_EQ(w->TabControl1->currentIndex(), 0);
  EXPECT_EQ(w->ListMoveables->currentIndex(), 1);
  EXPECT_EQ(w->ListAnim->currentRow(), 2);
  EXPECT_EQ(w->ListSoundAnim->currentRow(), 3);
  EXPECT_EQ(w->Edit1->text().toStdString(), "2");

  // The problems, as lint reports them; the status line counts them.
  EXPECT_EQ(Rows(w->Review->ListProblems),
            (std::vector<std::vector<std::string>>{
                {"Lara pistol animations", "Animation #3", "1",
                 "it is on the animation's first frame, which the engines skip when the game's code starts the animation (a death, a "
                 "hit) instead of another animation leading into it: a frame later is always heard (TRX #4386)"},
                {"Lara pistol animations", "Animation #3", "3", "frame 0 lies outside the animation's 10 frames"},
                {"Lara pistol animations", "Animation #3", "5", "sound 9 is not defined by the level (silent in game)"}}));
  EXPECT_NE(w->StatusLine->text().toStdString().find("3 problems"), std::string::npos);
  ChooseMoveable(0);
  Activate(w->Review->ListProblems, 2);
  EXPECT_EQ(w->ListMoveables->currentIndex(), 1);
  EXPECT_EQ(w->ListSoundAnim->currentRow(), 4);

  // Retarget: cancelled changes nothing; accepted, it says first how many
  // cues change, mends the silent cue in one step, and undoes to the bytes.
  // From starts at the picked cue's sound (sound 9, picked above); a To
  // past the game's sound map is told as such, an empty one asked for.
  std::vector<std::string> said;
  prompts.Forms.push_back([&](QDialog& d) {
    auto* from = d.findChild<QComboBox*>("From");
    auto* to = d.findChild<QComboBox*>("To");
    said.push_back(from->currentText().toStdString());
    for (const char* typed : {"400", "", "zz"}) {
      to->setCurrentText(typed);
      said.push_back(d.findChild<QLabel*>("Count")->text().toStdString());
    }
    return false;
  });
  w->Retarget1->trigger();
  EXPECT_EQ(said, (std::vector<std::string>{"Sound #9: Lara: reloading", "Sound #400 lies past TR2's sound map (0 to 369).",
                                            "Choose or type the sound they are to play.",
                                            "No sound of the To list matches \"zz\"."}));
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  std::string told;
  prompts.Forms.push_back([&](QDialog& d) {
    d.findChild<QComboBox*>("From")->setCurrentText("Sound #9");
    d.findChild<QComboBox*>("To")->setCurrentText("Sound #7");
    told = d.findChild<QLabel*>("Count")->text().toStdString();
    return true;
  });
  w->Retarget1->trigger();
  EXPECT_EQ(prompts.FormsShown.back(), "Retarget sound");
  EXPECT_EQ(told, "1 cue will change.");
  EXPECT_EQ(Rows(w->ListSoundAnim).back(), "Sound # 7 Frame: 6");
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), 2);
  EXPECT_NE(w->StatusLine->text().toStdString().find("2 problems"), std::string::npos);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Retarget Sound # 9 to Sound # 7");
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), 3);
  w->Redo1->trigger();
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), 2);
}

// A TR2 level whose sample indices do not ascend: the Problems list says
// so on a row of the level, and that row offers the fix, one step to undo.
TEST_F(EditorExtras, SampleIndicesOutOfOrderAreMendedFromTheProblems) {
  const std::string path = dir.File("shuffled.tr2");
  TR2_Nivel shuffled = CueLevel(2);
  std::swap(shuffled.SampleIndices[0], shuffled.SampleIndices[1]);
  shuffled.SoundDetails[0].Sample = 1;
  shuffled.SoundDetails[1].Sample = 0;
  WriteBytes(path, WriteLevelBytes(shuffled, Game::TR2));
  Open(path);
  w->TabControl1->setCurrentWidget(w->ReviewPage);
  const std::vector<std::string> where = Column(w->Review->ListProblems, 0);
  const auto row = std::find(where.begin(), where.end(), "The level");
  ASSERT_NE(row, where.end());
  prompts.Answers.push_back(Answer::Yes);
  Activate(w->Review->ListProblems, static_cast<int>(row - where.begin()));
  EXPECT_EQ(program->Doc.Level().SampleIndices, (std::vector<uint32_t>{0, 7, 14}));
  EXPECT_EQ(LevelNow(Game::TR2), CueLevelBytes(2));
  EXPECT_EQ(Column(w->Review->ListProblems, 0), (std::vector<std::string>{"Lara pistol animations", "Lara pistol animations"}));
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), WriteLevelBytes(shuffled, Game::TR2));
}

// An effect is found by its name or number as a sound is, its commands
// listed with their place in the block and TR3's foot; a row, or the
// problem of an effect, brings the command up on the Commands tab.
TEST_F(EditorExtras, EffectsAreFoundAndLeadToTheirCommands) {
  const std::string path = EditedLevel("effects.tr2", Game::TR3, [](TR2_Nivel& level, EditorState& s) {
    ASSERT_TRUE(InsertCommand(level, s.CurrentAnimation, 4, {CommandKind::Effect, {StoredFrame(level, s.CurrentAnimation, 4), 0x4000 | 32, 0}}));
    ASSERT_TRUE(InsertCommand(level, s.CurrentAnimation, 5, {CommandKind::Effect, {StoredFrame(level, s.CurrentAnimation, 6), 32, 0}}));
    ASSERT_TRUE(InsertCommand(level, s.CurrentAnimation, 6, {CommandKind::Effect, {StoredFrame(level, s.CurrentAnimation, 6), 70, 0}}));
  });
  Open(path);
  w->TabControl1->setCurrentWidget(w->ReviewPage);
  QTest::keyClicks(w->Review->FindEffect->lineEdit(), "Effect 32");
  EXPECT_EQ(w->Review->UsesBox->title().toStdString(), "Uses of Effect 32: Lara: footprint and footstep \u00B7 2 commands");
  EXPECT_EQ(w->Review->ListUses->headerItem()->text(2).toStdString(), "Command");
  EXPECT_EQ(Rows(w->Review->ListUses), (std::vector<std::vector<std::string>>{
                                           {"Lara pistol animations", "Animation #3", "5", "4", "left foot"},
                                           {"Lara pistol animations", "Animation #3", "6", "6", "right foot"}}));
  // A sound looked for again lists cues.
  QTest::keyClicks(w->Review->FindSound->lineEdit(), "Sound #7");
  EXPECT_EQ(w->Review->ListUses->headerItem()->text(2).toStdString(), "Cue");
  EXPECT_TRUE(w->Review->FindEffect->currentText().isEmpty());
  QTest::keyClicks(w->Review->FindEffect->lineEdit(), "32");
  Activate(w->Review->ListUses, 1);
  EXPECT_EQ(w->TabControl1->currentWidget(), w->CommandsPage);
  EXPECT_EQ(program->Picked.Animation(), kBusyAnimation);
  EXPECT_EQ(program->Picked.Command(), 5);
  EXPECT_EQ(w->CommandsPage->ListCommands->currentItem()->text(0).toStdString(), "6");

  // Effect 70 lies past TR3's table: its problem leads to it.
  w->TabControl1->setCurrentWidget(w->ReviewPage);
  const std::vector<std::string> what = Column(w->Review->ListProblems, 3);
  const auto row = std::find_if(what.begin(), what.end(), [](const std::string& t) { return t.find("effect 70") != std::string::npos; });
  ASSERT_NE(row, what.end());
  EXPECT_EQ(Column(w->Review->ListProblems, 2)[static_cast<size_t>(row - what.begin())], "Command 7");
  Activate(w->Review->ListProblems, static_cast<int>(row - what.begin()));
  EXPECT_EQ(w->TabControl1->currentWidget(), w->CommandsPage);
  EXPECT_EQ(program->Picked.Command(), 6);
}

}  // namespace

