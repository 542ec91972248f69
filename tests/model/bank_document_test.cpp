// The bank document's edits: a sample replaced, written at once with the
// bank as it was kept beside it, and the bank's own history undoing and
// redoing to the exact bytes.
#include "model/bank_document.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(BankDocumentEdits, ReplaceUndoAndRedoWriteTheExactBytes) {
  TempDir dir;
  const TestBank made = MakeTestBank(9);
  const std::string sfx = dir.File("MAIN.SFX");
  WriteBytes(sfx, made.Bytes);
  BankDocument bank;
  std::vector<int> heard;
  bank.Subscribe([&] { heard.push_back(1); });
  bank.Open(sfx);
  const std::vector<uint8_t> image = WaveImage(std::vector<uint8_t>(500, 33));

  bank.ReplaceSample(4, image, "Replace Sample #4");
  std::vector<uint8_t> expected;
  for (int k = 0; k < 9; ++k) {
    const std::vector<uint8_t>& piece = k == 4 ? image : made.Images[static_cast<size_t>(k)];
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  const std::vector<uint8_t> replaced = ReadBytes(sfx);
  EXPECT_EQ(replaced, expected);
  EXPECT_EQ(ReadBytes(bank.BackupPath()), made.Bytes);
  EXPECT_EQ(bank.Chain().Samples.at(4).Size, image.size());
  ASSERT_TRUE(bank.CanUndo());
  EXPECT_EQ(bank.UndoLabel(), "Replace Sample #4");
  EXPECT_EQ(heard.size(), 2u);

  // A second edit keeps the first backup: the bank as it was opened.
  bank.ReplaceSample(0, image, "Replace Sample #0");
  EXPECT_EQ(ReadBytes(bank.BackupPath()), made.Bytes);
  bank.Undo();
  EXPECT_EQ(ReadBytes(sfx), replaced);
  bank.Undo();
  EXPECT_EQ(ReadBytes(sfx), made.Bytes);
  EXPECT_FALSE(bank.CanUndo());
  ASSERT_TRUE(bank.CanRedo());
  bank.Redo();
  EXPECT_EQ(ReadBytes(sfx), replaced);

  // Refused, changing nothing: a sample the bank lacks, and a bank another
  // program wrote since it was read.
  EXPECT_THROW(bank.ReplaceSample(9, image, "Replace"), Exception);
  std::vector<uint8_t> other = replaced;
  other.push_back(0);
  WriteBytes(sfx, other);
  try {
    bank.ReplaceSample(1, image, "Replace");
    ADD_FAILURE() << "written over another program's change";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("was changed on disk by another program"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(sfx), other);
  EXPECT_TRUE(bank.CanRedo());

  // Opening the bank again starts its history anew.
  bank.Open(sfx);
  EXPECT_FALSE(bank.CanUndo());
  EXPECT_FALSE(bank.CanRedo());
}

}  // namespace
