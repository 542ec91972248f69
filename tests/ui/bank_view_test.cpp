// The Bank tab: the game's sound bank listed sample by sample, with what
// plays each in the open level and in the game folder's levels.
#include "support/editor_window.h"

#include "ui/bank_view.h"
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

}  // namespace
