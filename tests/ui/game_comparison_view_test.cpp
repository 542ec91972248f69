// The game folder: the Levels panel, the comparison across the levels, Apply
// to Levels and Restore.
#include "support/editor_window.h"

namespace {

// A game folder: the Levels panel lists its levels, read off the window's
// thread; the comparison view follows the chosen animation; Apply to
// Levels refuses what cannot take the cues, writes the rest together, and
// puts them back on request.
TEST_F(EditorWindow, GameFolderComparesAndAppliesToLevels) {
  const std::string game = dir.File("game");
  const std::string sep(1, kSeparator);  // as the folder's files are named
  std::filesystem::create_directory(game);
  const std::vector<uint8_t> bytes = CueLevelBytes(2);
  for (const char* name : {"a.tr2", "b.tr2", "c.TR2"}) WriteBytes(game + "/" + name, bytes);
  WriteBytes(game + "/bad.tr2", {1, 2, 3, 4, 5, 6, 7, 8});
  // c.TR2's animation 3 is one frame longer: it cannot take the cues.
  {
    TR2_Nivel level;
    ReadLevelBytes(bytes, Game::TR2, level);
    ++level.Animations[122].FrameEnd;
    WriteBytes(game + "/c.TR2", WriteLevelBytes(level, Game::TR2));
  }
  prompts.Files.push_back(game);
  w->OpenGameFolder->trigger();
  w->Levels->WaitForScan();
  EXPECT_TRUE(w->LevelsDock->isVisible());
  EXPECT_EQ(Column(w->Levels->ListLevels, 0), (std::vector<std::string>{"a.tr2", "b.tr2", "bad.tr2", "c.TR2"}));
  EXPECT_EQ(Column(w->Levels->ListLevels, 1), (std::vector<std::string>{"TR2", "TR2", "refused", "TR2"}));
  EXPECT_EQ(w->Levels->FolderLabel->text().toStdString(), game + ": 3 levels, 1 file refused");

  // Another program mends bad.tr2 and adds a level: the panel reads the
  // folder again by itself; Rescan does so at once.
  WriteBytes(game + "/bad.tr2", bytes);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        w->Levels->WaitForScan();
        return Column(w->Levels->ListLevels, 1) == std::vector<std::string>{"TR2", "TR2", "TR2", "TR2"};
      },
      10000));
  WriteBytes(game + "/d.tr2", bytes);
  w->Levels->RescanButton->click();
  w->Levels->WaitForScan();
  EXPECT_EQ(Column(w->Levels->ListLevels, 0), (std::vector<std::string>{"a.tr2", "b.tr2", "bad.tr2", "c.TR2", "d.tr2"}));
  std::filesystem::remove(game + "/d.tr2");
  WriteBytes(game + "/bad.tr2", {1, 2, 3, 4, 5, 6, 7, 8});
  w->Levels->RescanButton->click();
  w->Levels->WaitForScan();
  ASSERT_EQ(Column(w->Levels->ListLevels, 1), (std::vector<std::string>{"TR2", "TR2", "refused", "TR2"}));

  // Choosing a level in the panel opens it.
  w->Levels->ListLevels->setCurrentItem(w->Levels->ListLevels->topLevelItem(0));
  emit w->Levels->ListLevels->itemActivated(w->Levels->ListLevels->topLevelItem(0), 0);
  ASSERT_EQ(program->Doc.Path(), game + sep + "a.tr2");
  ChooseBusyAnimation();
  // Compared off the window's thread: the pick returns at once, the rows
  // follow.
  EXPECT_EQ(Column(w->Comparison->ListComparison, 1)[1], "comparing...");
  w->Comparison->WaitForComparisons();
  EXPECT_EQ(Column(w->Comparison->ListComparison, 1),
            (std::vector<std::string>{"the open level", "same", "refused: " + program->Folder.Levels()[2].Refused,
                                      "not written: other frame count"}));
  // An edit in the open level shows in the comparison at once.
  program->Doc.Edit("Replace", kBusyAnimation, [&](TR2_Nivel& l) {
    return ReplaceCue(l, program->Editor, Game::TR2, 0, 1, Condition::Land);
  });
  w->Comparison->WaitForComparisons();
  EXPECT_EQ(Column(w->Comparison->ListComparison, 1)[1], "differs: 1 other sound");

  // The levels are read and written off the window's thread; a Cancel
  // while they are written changes none of them and says nothing more.
  prompts.Forms.push_back([](QDialog&) { return true; });
  prompts.CancelWork = [](const std::string& label, size_t done, size_t) { return label == "Writing the levels..." && done == 1; };
  const size_t boxes = prompts.Boxes.size();
  w->Comparison->ApplyToLevels->click();
  prompts.CancelWork = nullptr;
  EXPECT_EQ(prompts.WorkRun, (std::vector<std::string>{"Reading the levels...", "Writing the levels..."}));
  EXPECT_EQ(prompts.Boxes.size(), boxes);
  EXPECT_EQ(ReadBytes(game + "/b.tr2"), bytes);
  EXPECT_TRUE(program->Folder.Backup().empty());

  // Apply: b.tr2 takes the cues; c.TR2 is refused and left alone.
  std::vector<std::string> shown;
  prompts.Forms.push_back([&](QDialog& d) {
    const auto* changes = d.findChild<QTreeWidget*>("ListChanges");
    shown = Column(changes, 1);
    EXPECT_EQ(changes->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_FALSE(changes->topLevelItem(1)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(d.findChild<QPushButton*>("RestoreButton")->isEnabled());
    return true;
  });
  const std::vector<uint8_t> c = ReadBytes(game + "/c.TR2");
  w->Comparison->ApplyToLevels->click();
  EXPECT_EQ(shown, (std::vector<std::string>{"animation 3: 1 cue sound changed", "not written: animation 3 has another frame count"}));
  ASSERT_FALSE(prompts.Boxes.empty());
  EXPECT_NE(prompts.Boxes.back().Text.find("The cues were written to 1 level:\nb.tr2"), std::string::npos) << prompts.Boxes.back().Text;
  EXPECT_EQ(ReadBytes(game + "/c.TR2"), c);
  EXPECT_EQ(ReadBytes(game + "/a.tr2"), bytes);  // the open level is the editor's to save
  w->Comparison->WaitForComparisons();
  EXPECT_EQ(Column(w->Comparison->ListComparison, 1)[1], "same");
  EXPECT_TRUE(program->Doc.Unsaved());

  // A failure on the way: nothing changes anywhere, the file is named.
  program->Doc.Edit("Replace", kBusyAnimation, [&](TR2_Nivel& l) {
    return ReplaceCue(l, program->Editor, Game::TR2, 0, 7, Condition::Land);
  });
  const std::vector<uint8_t> b = ReadBytes(game + "/b.tr2");
  prompts.Forms.push_back([](QDialog&) { return true; });
  InjectFileFault(FileOp::Write, ENOSPC);
  w->Comparison->ApplyToLevels->click();
  ClearFileFaults();
  EXPECT_EQ(prompts.Boxes.back().Text, "Disk full (" + game + sep + "b.tr2); no file was changed");
  EXPECT_EQ(ReadBytes(game + "/b.tr2"), b);

  // The backup set lasts: a later run puts b.tr2 back as it was before the
  // first apply.
  prompts.Answers.push_back(Answer::No);  // the open level's edits are not saved
  Start({"halvesk"});
  w->Levels->WaitForScan();
  ASSERT_EQ(program->Folder.Backup().size(), 1u);
  prompts.Files.push_back(game + "/a.tr2");
  w->OpenTR1->trigger();
  ChooseBusyAnimation();
  prompts.Forms.push_back([](QDialog& d) {
    auto* restore = d.findChild<QPushButton*>("RestoreButton");
    EXPECT_TRUE(restore->isEnabled());
    restore->click();
    return true;
  });
  w->Comparison->ApplyToLevels->click();
  EXPECT_EQ(ReadBytes(game + "/b.tr2"), bytes);
  EXPECT_TRUE(program->Folder.Backup().empty());
  EXPECT_TRUE(KeptCarryBackup().empty());

  // A level of the same name opened from another folder: the dialog names
  // it whole and says it lies outside the game folder; the panel's b.tr2
  // is a target like any other.
  std::filesystem::create_directory(dir.File("elsewhere"));
  const std::string outside = dir.File("elsewhere") + sep + "b.tr2";
  WriteBytes(outside, bytes);
  prompts.Answers.push_back(Answer::No);  // the edits of a.tr2 are not saved
  Open(outside);
  ASSERT_EQ(program->Doc.Path(), outside);
  ChooseBusyAnimation();
  std::string heading;
  std::vector<std::string> targets;
  prompts.Forms.push_back([&](QDialog& d) {
    for (const QLabel* label : d.findChildren<QLabel*>())
      if (label->text().startsWith("Make the cues")) heading = label->text().toStdString();
    targets = Column(d.findChild<QTreeWidget*>("ListChanges"), 0);
    return false;
  });
  w->Comparison->ApplyToLevels->click();
  EXPECT_NE(heading.find(outside + " (outside the game folder " + game + ")"), std::string::npos) << heading;
  EXPECT_EQ(targets, (std::vector<std::string>{"a.tr2", "b.tr2", "c.TR2"}));
}

}  // namespace
