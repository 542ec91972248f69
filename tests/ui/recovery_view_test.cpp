// The recovery of unsaved edits, kept while the window works and offered at
// the next start; a second window leaves the first one's alone.
#include "support/editor_window.h"

namespace {

#ifndef _WIN32
// While edits are unsaved the recovery file is kept current a few seconds
// after the last one (a crash loses at most those seconds); it goes when
// the edits are undone back to what was saved, or saved; a recovery whose
// level changed on disk since says so.
TEST_F(EditorWindow, RecoveryFollowsTheUnsavedEdits) {
  const std::string path = OpenWithAnEdit("two.tr2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ListRecoveries(path).size() == size_t{1}; }, 10000));
  program->Recovery.Flush();
  const RecoveryInfo kept = ListRecoveries(path)[0];
  EXPECT_EQ(WriteLevelBytes(ReadRecoveredLevel(kept), Game::TR2), WriteLevelBytes(program->Doc.Level(), Game::TR2));
  EXPECT_FALSE(LevelChangedSince(kept));
  WriteBytes(path, CueLevelBytes(2, 3));
  EXPECT_TRUE(LevelChangedSince(kept));
  program->Doc.Undo();
  program->Recovery.Flush();
  EXPECT_TRUE(ListRecoveries(path).empty());
}
#endif

// A recovery that cannot be written is told in the status bar and once in a
// box, and tried again until it goes through.
TEST_F(EditorWindow, ARecoveryThatCannotBeWrittenIsTold) {
  const std::string path = Level("unkept.tr2", 2);
  Open(path);
  WriteBytes(dir.File("blocker"), {1});
  CacheIn(dir.File("blocker"));  // a file where the folder should be
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.Boxes.size() == size_t{1}; }, 10000));
  EXPECT_NE(prompts.Boxes[0].Text.find("cannot be kept in a recovery file"), std::string::npos) << prompts.Boxes[0].Text;
  EXPECT_TRUE(w->statusBar()->currentMessage().contains("a crash would lose them"));
  RemoveFile(dir.File("blocker"));  // the folder can be made now
  ASSERT_TRUE(QTest::qWaitFor([&] { return ListRecoveries(path).size() == size_t{1}; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->statusBar()->currentMessage().contains("kept in a recovery file again"); }, 5000));
  EXPECT_EQ(prompts.Boxes.size(), 1u) << "told once";
}

// A second window never takes the first one's live recovery for the leftover
// of a run that ended: it is not offered, and opening its level says that
// another window edits it. Once the first window is gone, its recovery is.
TEST_F(EditorWindow, ASecondWindowLeavesTheFirstOnesRecoveryAlone) {
  {
    // Two windows of one process stand for two runs here: their locks must
    // conflict as two processes' do (wine's do not within one process).
    std::optional<FileHandle> one = TryLockFile(dir.File("probe.lock")), two = TryLockFile(dir.File("probe.lock"));
    if (one && two) GTEST_SKIP() << "this system's file locks do not tell two holders in one process apart";
  }
  const std::string path = OpenWithAnEdit("shared.tr2");
  program->Doc.Undo();
  program->Doc.Redo();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ListRecoveries(path).size() == size_t{1}; }, 10000));
  program->Recovery.Flush();
  EXPECT_TRUE(ListRecoveries(path)[0].Live);

  Program second;
  second.DataFolder = ExecutableFolder();
  second.SettingsFile = dir.File("second.ini");
  ScriptedPrompts asked;
  Windows other = StartUp(second, asked, {"halvesk"});
  EXPECT_TRUE(asked.FormsShown.empty()) << asked.FormsShown.front();
  asked.Files.push_back(path);
  other.Principal->OpenTR1->trigger();
  EXPECT_TRUE(asked.FormsShown.empty());
  EXPECT_EQ(second.Doc.Path(), path);
  ASSERT_EQ(asked.Boxes.size(), 1u);
  EXPECT_NE(asked.Boxes[0].Text.find("has unsaved edits in another Halvesk window"), std::string::npos) << asked.Boxes[0].Text;
  other = {};
  EXPECT_EQ(ListRecoveries(path).size(), 1u) << "the first window's edits are still kept";

  // The first window saves: its recovery goes, and a third window opens the
  // level with no word of another.
  w->Guardar_TR->trigger();
  program->Recovery.Flush();
  EXPECT_TRUE(ListRecoveries(path).empty());
  Program third;
  third.DataFolder = ExecutableFolder();
  third.SettingsFile = dir.File("third.ini");
  ScriptedPrompts none;
  Windows last = StartUp(third, none, {"halvesk", QString::fromStdString(path)});
  EXPECT_TRUE(none.Boxes.empty());
  EXPECT_EQ(third.Doc.Path(), path);
}

}  // namespace
