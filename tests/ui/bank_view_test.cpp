// The Bank tab: the game's sound bank listed sample by sample, with what
// plays each in the open level and in the game folder's levels.
#include "support/editor_window.h"

#include "ui/bank_view.h"
#include "ui/sounds_view.h"
#include "ui/paths.h"

namespace {

TEST_F(EditorWindow, BankTabListsEverySampleAndWhatPlaysIt) {
  const TestBank bank = MakeTestBank(9);
  const std::vector<std::vector<uint8_t>>& images = bank.Images;
  const std::string sfx = dir.File("MAIN.SFX");
  WriteBytes(sfx, bank.Bytes);
  const std::string game = dir.File("game");
  std::filesystem::create_directory(game);
  WriteBytes(game + "/one.tr2", CueLevelBytes(2));
  WriteBytes(game + "/two.tr2", CueLevelBytes(2));

  BankView* view = w->BankPage;
  w->TabControl1->setCurrentWidget(view);
  EXPECT_EQ(view->BankLine->text().toStdString(), "Open the game's MAIN.SFX with File, Open SFX... to see its samples.");
  EXPECT_FALSE(view->PlaySampleButton->isEnabled());

  Open(game + "/one.tr2");
  w->OpenSfx(sfx);
  prompts.Files.push_back(game);
  w->OpenGameFolder->trigger();
  w->Levels->WaitForScan();
  w->TabControl1->setCurrentWidget(view);
  ASSERT_EQ(view->ListSamples->topLevelItemCount(), 9);
  const std::vector<std::vector<std::string>> rows = Rows(view->ListSamples);
  // The cue level's sounds 0 and 5 play sample 0; 1 and 7 play sample 7.
  EXPECT_EQ(rows[0][4], "#0, #5");
  EXPECT_EQ(rows[7][4], "#1, #7");
  EXPECT_EQ(rows[0][5], "one.tr2, two.tr2");
  EXPECT_EQ(rows[1][5], "unused");
  EXPECT_EQ(rows[3][3], "mono 11025 Hz 8-bit PCM");
  EXPECT_EQ(rows[3][1], std::to_string(images[3].size()));
  EXPECT_EQ(view->BankLine->text().toStdString(), PathText(sfx).toStdString() + ": 9 samples \u00B7 7 used by no level of the folder");

  // Any sample plays, as the bank holds it.
  std::vector<std::vector<uint8_t>>& heard = RecordPlayed();
  view->ListSamples->setCurrentItem(view->ListSamples->topLevelItem(4));
  ASSERT_TRUE(view->PlaySampleButton->isEnabled());
  view->PlaySampleButton->click();
  SetWaveSink({});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], images[4]);
}

// A WAV imported into a TR2 level with the bank open waits as the bank's
// next sample; the save appends it with the level, and the Bank tab then
// lists it, played by the new sound.
TEST_F(EditorWindow, AWavImportedIntoATr2LevelJoinsTheBankAtTheSave) {
  const TestBank bank = MakeTestBank(20);
  const std::string sfx = dir.File("MAIN.SFX"), level = dir.File("one.tr2"), wav = dir.File("in.wav");
  WriteBytes(sfx, bank.Bytes);
  WriteBytes(level, CueLevelBytes(2));
  WriteBytes(wav, WaveImage(std::vector<uint8_t>(300, 77), 44100));
  Open(level);
  w->OpenSfx(sfx);
  w->TabControl1->setCurrentWidget(w->SoundsPage);
  SoundsView* v = w->SoundsPage;
  EXPECT_NE(v->ImportWavButton->toolTip().toStdString().find("a new sample at the end of the game's MAIN.SFX"), std::string::npos)
      << v->ImportWavButton->toolTip().toStdString();

  std::string told;
  prompts.Files.push_back(wav);
  prompts.Forms.push_back([&](QDialog& d) {
    told = d.findChild<QLabel*>("IntoBank")->text().toStdString();
    d.findChild<QSpinBox*>("As")->setValue(9);
    return d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
  });
  v->ImportWavButton->click();
  EXPECT_NE(told.find("mono 44100 Hz 8-bit PCM \u2192 mono 22050 Hz 8-bit PCM, the bank's format"), std::string::npos) << told;
  EXPECT_NE(told.find("becomes sample 20 of MAIN.SFX"), std::string::npos) << told;
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR2, 9));
  EXPECT_EQ(ReadBytes(sfx), bank.Bytes) << "written only with the level";
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Import in.wav as Sound # 9");

  w->Guardar_TR->trigger();
  const std::vector<uint8_t> grown = ReadBytes(sfx);
  ASSERT_GT(grown.size(), bank.Bytes.size());
  EXPECT_TRUE(std::equal(bank.Bytes.begin(), bank.Bytes.end(), grown.begin()));
  w->TabControl1->setCurrentWidget(w->BankPage);
  const std::vector<std::vector<std::string>> rows = Rows(w->BankPage->ListSamples);
  ASSERT_EQ(rows.size(), 21u);
  EXPECT_EQ(rows[20][3], "mono 22050 Hz 8-bit PCM");
  EXPECT_EQ(rows[20][4], "#9");

  // The new sample plays as the bank now holds it.
  std::vector<std::vector<uint8_t>>& heard = RecordPlayed();
  w->BankPage->ListSamples->setCurrentItem(w->BankPage->ListSamples->topLevelItem(20));
  w->BankPage->PlaySampleButton->click();
  SetWaveSink({});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::vector<uint8_t>(grown.begin() + static_cast<long>(bank.Bytes.size()), grown.end()));
}

// A sample replaced from the Bank tab, after the user is told what plays
// it: the bank is written at once with its previous bytes kept beside it,
// and the tab's own Undo and Redo take it back and forth exactly.
TEST_F(EditorWindow, ASampleReplacedFromTheBankTabUndoesExactly) {
  const TestBank bank = MakeTestBank(9);
  const std::string sfx = dir.File("MAIN.SFX"), level = dir.File("one.tr2"), wav = dir.File("in.wav");
  WriteBytes(sfx, bank.Bytes);
  WriteBytes(level, CueLevelBytes(2));
  WriteBytes(wav, WaveImage(std::vector<uint8_t>(260, 40)));
  Open(level);
  w->OpenSfx(sfx);
  BankView* view = w->BankPage;
  w->TabControl1->setCurrentWidget(view);
  EXPECT_FALSE(view->UndoBankButton->isEnabled());
  view->ListSamples->setCurrentItem(view->ListSamples->topLevelItem(7));
  ASSERT_TRUE(view->ReplaceSampleButton->isEnabled());

  // Said no: nothing is written.
  prompts.Files.push_back(wav);
  prompts.Answers.push_back(Answer::Cancel);
  view->ReplaceSampleButton->click();
  ASSERT_FALSE(prompts.Questions.empty());
  EXPECT_NE(prompts.Questions.back().find("It is played by this level's sounds #1, #7."), std::string::npos) << prompts.Questions.back();
  EXPECT_EQ(ReadBytes(sfx), bank.Bytes);

  prompts.Files.push_back(wav);
  prompts.Answers.push_back(Answer::Yes);
  view->ReplaceSampleButton->click();
  const std::vector<uint8_t> replaced = ReadBytes(sfx);
  EXPECT_NE(replaced, bank.Bytes);
  EXPECT_EQ(ReadBytes(sfx + ".halvesk-previous"), bank.Bytes);
  EXPECT_EQ(Rows(view->ListSamples)[7][1], std::to_string(WaveImage(std::vector<uint8_t>(260, 40)).size()));
  ASSERT_TRUE(view->UndoBankButton->isEnabled());
  EXPECT_EQ(view->UndoBankButton->text().toStdString(), "&Undo Replace Sample #7");
  EXPECT_FALSE(program->Doc.Unsaved()) << "the level's history is not the bank's";

  view->UndoBankButton->click();
  EXPECT_EQ(ReadBytes(sfx), bank.Bytes);
  ASSERT_TRUE(view->RedoBankButton->isEnabled());
  view->RedoBankButton->click();
  EXPECT_EQ(ReadBytes(sfx), replaced);
}

// A sound of a level whose samples are another bank's: Add Sound From
// Level brings them into the bank open, appended with the level's save.
TEST_F(EditorWindow, ASoundFromAnotherBanksLevelBringsItsSamples) {
  const TestBank theirs = MakeTestBank(20), ours = MakeTestBank(15);
  const std::string fromSfx = dir.File("FROM.SFX"), sfx = dir.File("MAIN.SFX"), from = dir.File("from.tr2"), level = dir.File("to.tr2");
  WriteBytes(fromSfx, theirs.Bytes);
  WriteBytes(sfx, ours.Bytes);
  WriteBytes(from, CueLevelBytes(2));
  WriteBytes(level, CueLevelBytes(2));
  Open(level);
  w->OpenSfx(sfx);
  w->TabControl1->setCurrentWidget(w->SoundsPage);
  prompts.Files.push_back(from);
  prompts.Forms.push_back([&](QDialog& d) {
    auto* sound = d.findChild<QComboBox*>("Sound");
    sound->setCurrentIndex(sound->findData(7));
    d.findChild<QSpinBox*>("As")->setValue(9);
    d.findChild<QCheckBox*>("OtherBank")->setChecked(true);
    return true;
  });
  prompts.Files.push_back(fromSfx);
  w->SoundsPage->AddFromLevelButton->click();
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR2, 9));
  EXPECT_EQ(program->Doc.Level().SampleIndices.back(), 15u);
  EXPECT_EQ(ReadBytes(sfx), ours.Bytes);
  w->Guardar_TR->trigger();
  std::vector<uint8_t> grown = ours.Bytes;
  grown.insert(grown.end(), theirs.Images[7].begin(), theirs.Images[7].end());
  EXPECT_EQ(ReadBytes(sfx), grown);
  EXPECT_EQ(ReadBytes(fromSfx), theirs.Bytes);
}

}  // namespace
