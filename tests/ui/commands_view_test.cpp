// The Commands tab: every command of the chosen animation listed in block
// order, edited from its fields, each edit one step of the history.
#include "support/editor_window.h"

#include "ui/commands_view.h"

namespace {

class CommandsTab : public EditorExtras {
protected:
  CommandsView& Page() { return *w->CommandsPage; }
  void Type(CommandKind kind, int frame, int value, int condition) {
    CommandsView& p = Page();
    p.KindField->setCurrentIndex(p.KindField->findData(static_cast<int>(kind)));
    p.CommandFrameField->setValue(frame);
    p.ValueFields[0]->setValue(value);
    p.ConditionField->setCurrentIndex(condition);
  }
  void Pick(int row) { Page().ListCommands->setCurrentItem(Page().ListCommands->topLevelItem(row)); }
};

TEST_F(CommandsTab, AnEffectAddedChangedAndDeletedUndoesToTheByte) {
  const std::string path = OpenBusy("effects.tr2", 3);
  w->TabControl1->setCurrentWidget(w->CommandsPage);
  const std::vector<uint8_t> before = ReadBytes(path);
  QTreeWidget* list = Page().ListCommands;
  ASSERT_EQ(Rows(list), (std::vector<std::vector<std::string>>{
                            {"1", "Play sound", "1", "Land", "sound 5 (land): Lara: climbing up"},
                            {"2", "Play sound", "3", "Land and water", "sound 7 (both): Lara: holstering guns"},
                            {"3", "Play sound", "0", "Water", "sound 5 (water): Lara: climbing up"},
                            {"4", "Play sound", "2", "Water", "sound 7 (water): Lara: holstering guns"},
                        }));

  // A footprint of the left foot, after the second command.
  Pick(1);
  Type(CommandKind::Effect, 2, 32, 1);
  EXPECT_EQ(Page().MeaningLabel->text().toStdString(), "effect 32: Lara: footprint and footstep (left foot)");
  EXPECT_EQ(Page().ConditionField->currentText().toStdString(), "Left foot");
  EXPECT_EQ(Page().EffectField->currentText().toStdString(), "32: Lara: footprint and footstep");
  EXPECT_FALSE(Page().ValueFields[0]->isVisibleTo(&Page()));
  Page().AddCommandButton->click();
  ASSERT_EQ(list->topLevelItemCount(), 5);
  EXPECT_EQ(Rows(list)[2], (std::vector<std::string>{"3", "Effect", "2", "Left foot", "effect 32: Lara: footprint and footstep (left foot)"}));
  EXPECT_EQ(program->Picked.Command(), 2);
  EXPECT_EQ(w->Undo1->text().toStdString().rfind("&Undo Add Effect at frame 2: effect 32", 0), 0u) << w->Undo1->text().toStdString();

  // Made a chandelier's fall, picked by its name, then deleted with the key.
  Type(CommandKind::Effect, 2, 0, 0);
  Page().EffectField->setCurrentIndex(Page().EffectField->findText("6: Chandelier"));
  emit Page().EffectField->activated(Page().EffectField->currentIndex());
  EXPECT_EQ(Page().ValueFields[0]->value(), 6);
  EXPECT_EQ(Page().ConditionField->currentText().toStdString(), "Land and water");
  Page().ChangeCommandButton->click();
  EXPECT_EQ(Rows(list)[2][4], "effect 6: Chandelier, plays sound 278");
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->topLevelItemCount(), 4);

  for (int i = 0; i < 3; ++i) w->Undo1->trigger();
  EXPECT_EQ(WriteLevelBytes(program->Doc.Level(), Game::TR3), before);
  EXPECT_FALSE(program->Doc.History().CanUndo());
  EXPECT_TRUE(prompts.Boxes.empty()) << BoxTexts()[0];
}

TEST_F(CommandsTab, TheButtonsSayWhatTheyNeedAndRefusalsChangeNothing) {
  Open(Level("refused.tr2", 2));
  w->TabControl1->setCurrentWidget(w->CommandsPage);
  EXPECT_FALSE(Page().AddCommandButton->isEnabled());
  EXPECT_EQ(Page().AddCommandButton->toolTip().toStdString(), "Pick an animation first");
  ChooseBusyAnimation();
  EXPECT_TRUE(Page().AddCommandButton->isEnabled());
  EXPECT_EQ(Page().ChangeCommandButton->toolTip().toStdString(), "Pick a command first");
  const std::vector<uint8_t> before = LevelNow(Game::TR2);

  // An effect number past its bits is told; nothing changes.
  Type(CommandKind::Effect, 2, 20000, 0);
  Page().AddCommandButton->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Effect must be from 0 to 16383. Nothing was changed."});
  // A frame past the animation's ten is asked about; Cancel keeps the level.
  Type(CommandKind::Effect, 12, 3, 0);
  prompts.Answers.push_back(Answer::Cancel);
  Page().AddCommandButton->click();
  EXPECT_TRUE(prompts.Answers.empty());
  EXPECT_EQ(LevelNow(Game::TR2), before);
  EXPECT_FALSE(program->Doc.History().CanUndo());

  // The move of the origin takes three values, captioned for it.
  Type(CommandKind::MoveOrigin, 1, -256, 0);
  EXPECT_EQ(Page().ValueLabels[2]->text().toStdString(), "Z:");
  EXPECT_FALSE(Page().CommandFrameField->isEnabled());
  Page().AddCommandButton->click();
  EXPECT_EQ(Rows(Page().ListCommands).back(), (std::vector<std::string>{"5", "Move origin", "", "", "x -256, y 0, z 0"}));
}

// A change typed for the picked command is asked about before another
// animation is chosen: Cancel keeps the choice, Yes changes the command.
TEST_F(CommandsTab, AChangeNotAppliedIsAskedAboutBeforeGoingOn) {
  OpenBusy("pending.tr2", 2);
  w->TabControl1->setCurrentWidget(w->CommandsPage);
  const std::vector<uint8_t> before = LevelNow(Game::TR2);
  Pick(1);
  w->ListAnim->setCurrentRow(3);  // nothing typed: no question
  EXPECT_TRUE(prompts.Questions.empty());
  w->ListAnim->setCurrentRow(2);
  Pick(1);
  Page().CommandFrameField->setValue(5);
  prompts.Answers.push_back(Answer::Cancel);
  w->ListAnim->setCurrentRow(3);
  EXPECT_EQ(program->Picked.Animation(), kBusyAnimation);
  EXPECT_EQ(LevelNow(Game::TR2), before);
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(prompts.Questions[0], "Command 2 was changed in the fields (Play sound at frame 5: sound 7 (both): Lara: holstering guns) and not applied. "
                           "Change it so before going on?");
  prompts.Answers.push_back(Answer::Yes);
  w->ListAnim->setCurrentRow(3);
  EXPECT_EQ(program->Picked.Animation(), kBusyAnimation + 1);
  EXPECT_EQ(ShownFrame(program->Doc.Level(), kBusyAnimation, CommandAt(program->Doc.Level(), {kBusyAnimation, 1})->Command.Frame()), 5);
}

}  // namespace

