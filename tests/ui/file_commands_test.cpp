// The File menu: opening, refusing, saving and saving as, the bank, dropped
// files, and what is told when another program changed a file or a save
// cannot go as usual.
#include "support/editor_window.h"

namespace {

TEST_F(EditorWindow, RefusedFileAndLoadErrorKeepTheEarlierLevel) {
  const std::string good = Level("good.tr2", 2);
  Open(good);
  ChooseBusyAnimation();

  // A damaged file: the error box, and everything as it was.
  std::vector<uint8_t> cut = CueLevelBytes(2);
  cut.resize(cut.size() / 2);
  const std::string damaged = dir.File("cut.tr2");
  WriteBytes(damaged, cut);
  Open(damaged);
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_EQ(prompts.Boxes[0].Text.substr(0, 25), "The file ends before its ");
  EXPECT_NE(prompts.Boxes[0].Text.find(", as if cut short (" + damaged + ")."), std::string::npos);
  EXPECT_EQ(prompts.Boxes[0].Caption, "Halvesk");
  EXPECT_EQ(prompts.Boxes[0].Icon, MsgIcon::Error);
  EXPECT_EQ(program->Doc.Path(), good);
  EXPECT_EQ(program->Doc.GameVersion(), 2);
  EXPECT_EQ(w->ListSoundAnim->count(), 4);
  EXPECT_EQ(w->ListAnim->count(), 4);
  EXPECT_EQ(ReadBytes(damaged), cut);

  // A refused file: its message, and the open level exactly as it was: its
  // path, game, lists, history and saved mark; an edit made after it is
  // saved to the open level's file.
  std::vector<uint8_t> odd = CueLevelBytes(2);
  odd[0] = 0x77;
  const std::string refused = dir.File("odd.tr2");
  WriteBytes(refused, odd);
  w->Edit1->setText("2");
  w->ListBox1->setCurrentRow(0);
  w->Button1->click();
  ASSERT_TRUE(program->Doc.Unsaved());
  prompts.Answers.push_back(Answer::No);  // go on to the other file without saving
  Open(refused);
  ASSERT_EQ(prompts.Boxes.size(), 2u);
  EXPECT_EQ(prompts.Boxes[1].Text,
            "Error Reading File: odd.tr2 is not a level of TR1, TR2 or TR3: its first four bytes name none of the games");
  EXPECT_EQ(prompts.Boxes[1].Caption, "Halvesk");  // as the other errors, not "Error"
  EXPECT_EQ(program->Doc.GameVersion(), 2);
  EXPECT_EQ(program->Doc.Path(), good);
  EXPECT_TRUE(program->Doc.Unsaved());
  EXPECT_TRUE(w->Undo1->isEnabled());
  EXPECT_EQ(w->ListMoveables->count(), 4);
  EXPECT_EQ(w->ListBox1->count(), 4);
  EXPECT_EQ(w->ListAnim->count(), 4);
  EXPECT_EQ(w->ListSoundAnim->count(), 5);
  EXPECT_EQ(w->StatusLine->text().contains("unsaved changes"), true);
  w->Guardar_TR->trigger();
  EXPECT_EQ(prompts.Boxes.size(), 2u);
  EXPECT_EQ(ReadBytes(refused), odd);
  TR2_Nivel saved;
  ASSERT_EQ(ReadLevelInto(saved, good), 2);
  EXPECT_EQ(ListCues(saved, 1, 3).size(), 5u);
  EXPECT_FALSE(program->Doc.Unsaved());
  EXPECT_FALSE(w->StatusLine->text().contains("unsaved"));

  // A cancelled dialog changes nothing.
  prompts.Files.push_back(std::nullopt);
  w->OpenTR1->trigger();
  EXPECT_EQ(program->Doc.Path(), good);
}

TEST_F(EditorWindow, SfxMenuFollowsTheGame) {
  Open(Level("one.phd", 1));
  EXPECT_FALSE(w->OpenSFX1->isEnabled());
  Open(Level("two.tr2", 2));
  EXPECT_TRUE(w->OpenSFX1->isEnabled());
  Open(Level("one.phd", 1));
  std::vector<uint8_t> odd = CueLevelBytes(2);
  odd[1] = 0x55;
  WriteBytes(dir.File("odd.tr2"), odd);
  Open(dir.File("odd.tr2"));
  EXPECT_FALSE(w->OpenSFX1->isEnabled());  // a refused file leaves it as it was

  // The bank dialog, and the bank kept across level openings.
  Open(Level("two.tr2", 2));
  const std::string bank = dir.File("MAIN.SFX");
  std::vector<uint8_t> image = WaveImage(std::vector<uint8_t>(11025, 128));  // half a second
  WriteBytes(bank, image);
  // What the bank holds shows as soon as it is open: the Sounds tab's
  // lengths, the line under the level sounds, the timeline's waveform.
  program->Picked.ChooseSound(5);  // the fixture's sound 5 plays bank sample 0
  w->TabControl1->setCurrentWidget(w->SoundsPage);
  EXPECT_EQ(Rows(w->SoundsPage->ListSounds)[2][5], "open a SFX file");
  EXPECT_EQ(w->SoundInfo->text().toStdString().find("sample"), std::string::npos);
  prompts.Files.push_back(bank);
  w->OpenSFX1->trigger();
  EXPECT_EQ(Rows(w->SoundsPage->ListSounds)[2][5], "0.50 s");
  EXPECT_NE(w->SoundInfo->text().toStdString().find("1 sample \u00B7 0.50 s"), std::string::npos) << w->SoundInfo->text().toStdString();
  EXPECT_FALSE(w->SoundsPage->SampleField->currentText().isEmpty());
  EXPECT_EQ(w->Timeline->WaveValueCount(), 11025u);
  EXPECT_EQ(w->Timeline->WaveCaption().toStdString().find("open a SFX file"), std::string::npos);
  EXPECT_EQ(prompts.Dialogs.back().Title, "Choose a valid Tomb Raider SFX list");
  EXPECT_EQ(prompts.Dialogs.back().Filter, "TR Main SFX List(*.sfx) (*.*[sS][fF][xX])");
  EXPECT_EQ(program->Bank.Path(), bank);
  EXPECT_EQ(program->Bank.Index().Slot(1).Length, static_cast<int32_t>(image.size()));
  Open(Level("three.tr2", 3));
  EXPECT_EQ(program->Bank.Path(), bank);
}

TEST_F(EditorWindow, UnsavedChangesAreNotLostWithoutAQuestion) {
  const std::string path = Level("ask.tr2", 2);
  auto addCue = [&] {
    ChooseBusyAnimation();
    w->ListBox1->setCurrentRow(0);
    w->Edit1->setText("2");
    w->Button1->click();
  };
  Open(path);
  const std::vector<uint8_t> before = ReadBytes(path);

  // Cancel keeps everything: no dialog, the edit still there.
  addCue();
  prompts.Answers = {Answer::Cancel, Answer::Cancel};
  w->OpenTR1->trigger();
  EXPECT_EQ(prompts.Questions.back(), "Save changes to " + path + "?");
  EXPECT_TRUE(prompts.Dialogs.size() == 1u);
  EXPECT_TRUE(program->Doc.Unsaved());
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());

  // No discards: the level is read again from the file.
  prompts.Answers.push_back(Answer::No);
  Open(path);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_FALSE(program->Doc.Unsaved());

  // Yes saves first.
  addCue();
  prompts.Answers.push_back(Answer::Yes);
  prompts.Files.push_back(std::nullopt);
  w->OpenTR1->trigger();
  EXPECT_NE(ReadBytes(path), before);
  EXPECT_FALSE(program->Doc.Unsaved());

  // A failed save keeps the window open and the edit in memory.
  addCue();
  prompts.Answers.push_back(Answer::Yes);
  InjectFileFault(FileOp::Sync, EIO);
  EXPECT_FALSE(w->close());
  ClearFileFaults();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(program->Doc.Unsaved());
  EXPECT_EQ(prompts.Boxes.back().Icon, MsgIcon::Error);

  // With nothing unsaved, nothing asks.
  const size_t asked = prompts.Questions.size();
  w->Guardar_TR->trigger();
  EXPECT_TRUE(w->close());
  EXPECT_EQ(prompts.Questions.size(), asked);
}

// Save never overwrites silently what another program wrote to the file
// after it was opened: Cancel keeps their bytes, No reopens the file, Yes
// overwrites it.
TEST_F(EditorWindow, SaveAsksWhenAnotherProgramChangedTheFile) {
  const std::string path = Level("shared.tr2", 2);
  Open(path);
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();  // delete a cue here
  ASSERT_TRUE(program->Doc.Unsaved());
  // Meanwhile another tool adds a cue and rewrites the file.
  TR2_Nivel theirs;
  ASSERT_EQ(ReadLevelInto(theirs, path), 2);
  EditorState state;
  ASSERT_TRUE(SelectAnimation(theirs, state, 1, 3));
  ASSERT_TRUE(AddSoundCommand(theirs, state, 5, StoredFrame(theirs, state.CurrentAnimation, 9)));
  SaveLevel(theirs, path, Game::TR2);
  const std::vector<uint8_t> theirBytes = ReadBytes(path);

  prompts.Answers.push_back(Answer::Cancel);
  w->Guardar_TR->trigger();
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_NE(prompts.Questions[0].find("was changed on disk by another program"), std::string::npos);
  EXPECT_EQ(ReadBytes(path), theirBytes);
  EXPECT_TRUE(program->Doc.Unsaved());

  prompts.Answers.push_back(Answer::Yes);
  w->Guardar_TR->trigger();
  EXPECT_EQ(prompts.Questions.size(), 2u);
  EXPECT_NE(ReadBytes(path), theirBytes);
  EXPECT_FALSE(program->Doc.Unsaved());
  // Saved by us: the next save asks nothing.
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  w->Guardar_TR->trigger();
  EXPECT_EQ(prompts.Questions.size(), 2u);

  // No reopens what is on disk.
  SaveLevel(theirs, path, Game::TR2);
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  prompts.Answers.push_back(Answer::No);
  w->Guardar_TR->trigger();
  EXPECT_EQ(ReadBytes(path), theirBytes);
  EXPECT_FALSE(program->Doc.Unsaved());
  EXPECT_EQ(ListCues(program->Doc.Level(), 1, 3).size(), 5u);

  // A file that is gone offers only what can work: there again (Yes), under
  // another name (No: Save As), or nothing.
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  std::filesystem::remove(path);
  const std::string elsewhere = dir.File("elsewhere.tr2");
  prompts.Answers.push_back(Answer::No);
  prompts.Files.push_back(elsewhere);
  w->Guardar_TR->trigger();
  EXPECT_NE(prompts.Questions.back().find("No: save it under another name (Save As)."), std::string::npos);
  EXPECT_EQ(prompts.Questions.back().find("reopen"), std::string::npos);
  EXPECT_EQ(program->Doc.Path(), elsewhere);
  EXPECT_FALSE(program->Doc.Unsaved());
  EXPECT_FALSE(std::filesystem::exists(path));
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  std::filesystem::remove(elsewhere);
  prompts.Answers.push_back(Answer::Yes);
  w->Guardar_TR->trigger();
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
  EXPECT_FALSE(program->Doc.Unsaved());
}

// A bank that cannot be opened leaves the working one; a file that is no
// bank (the level itself, a text) is refused and never written; the dialog
// starts empty, in the folder of the last bank.
TEST_F(EditorWindow, OnlyABankIsTakenAsTheBank) {
  const std::string level = Level("two.tr2", 2);
  Open(level);
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("sfx")));
  const std::string bank = dir.File("sfx/MAIN.SFX");
  WriteBytes(bank, WaveImage({1, 2, 3}));
  prompts.Files.push_back(bank);
  w->OpenSFX1->trigger();
  ASSERT_EQ(program->Bank.Path(), bank);
  const SfxIndex working = program->Bank.Index();

  const std::string notes = dir.File("notes.txt");
  WriteBytes(notes, {'h', 'i', '\n'});
#ifndef _WIN32
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
#endif
  for (const std::string& other : {dir.File("typo.sfx"), level, notes}) {
    SCOPED_TRACE(other);
#ifndef _WIN32
    if (FileExists(other)) ::utimensat(AT_FDCWD, other.c_str(), past, 0);
#endif
    const std::vector<uint8_t> before = FileExists(other) ? ReadBytes(other) : std::vector<uint8_t>{};
    prompts.Files.push_back(other);
    w->OpenSFX1->trigger();
    EXPECT_EQ(prompts.Dialogs.back().FileName, "") << "the dialog starts empty";
    EXPECT_EQ(prompts.Dialogs.back().Directory + kSeparator, FolderOf(bank));
    EXPECT_NE(prompts.Boxes.back().Text.find(other), std::string::npos);
    EXPECT_EQ(program->Bank.Path(), bank);
    EXPECT_EQ(program->Bank.Index().Slot(1).Length, working.Slot(1).Length);
    if (FileExists(other)) {
      EXPECT_EQ(ReadBytes(other), before);
#ifndef _WIN32
      struct stat st;
      ::stat(other.c_str(), &st);
      EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
#endif
    }
  }

  // A bank named at start that is missing says so, and Play asks for one.
  prompts.Boxes.clear();
  Start({"halvesk", QString::fromStdString(level), "--sfx", QString::fromStdString(dir.File("missing.sfx"))});
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_EQ(prompts.Boxes[0].Text, "File not found (" + dir.File("missing.sfx") + ").");
  EXPECT_EQ(program->Bank.Path(), "");
  w->ListBox1->setCurrentRow(0);
  w->Button4->click();
  EXPECT_EQ(prompts.Boxes.back().Text.substr(0, 40), "For Tr2 and Tr3 you need Open a SFX File");
}

// A level whose folder takes no new file is saved in place, and the user is
// told so once. Windows saves only by replacing the file: there the save
// fails, says so, and keeps the edit and the file as they were.
TEST_F(EditorWindow, SaveInAFolderThatTakesNoFileTellsOnce) {
  TempDir cache;
  CacheIn(cache.Path());
  const std::string path = Level("locked.tr2", 2);
  Open(path);
  ChooseBusyAnimation();
  const std::vector<uint8_t> before = ReadBytes(path);
  auto deleteACueAndSave = [&] {
    w->ListSoundAnim->setCurrentRow(0);
    w->Button3->click();
    InjectFileFault(FileOp::Create, EACCES);
    w->Guardar_TR->trigger();
    ClearFileFaults();
  };
#ifdef _WIN32
  deleteACueAndSave();
  EXPECT_TRUE(program->Doc.Unsaved());
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_EQ(prompts.Boxes[0].Icon, MsgIcon::Error);
  EXPECT_EQ(ReadBytes(path), before);
  for (const std::string& name : ListFolder(dir.Path())) EXPECT_EQ(name.find(".halvesk-"), std::string::npos) << name;
#else
  for (int i = 0; i < 2; ++i) {
    deleteACueAndSave();
    EXPECT_FALSE(program->Doc.Unsaved());
  }
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_NE(prompts.Boxes[0].Text.find("does not let Halvesk create files"), std::string::npos);
  TR2_Nivel saved;
  ASSERT_EQ(ReadLevelInto(saved, path), 2);
  EXPECT_EQ(ListCues(saved, 1, 3).size(), 2u);
  EXPECT_NE(ReadBytes(path), before);
#endif
  CacheIn(dir.File("cache"));
}

// The window opens a level to write it back: on Windows a read-only level
// is made writable by the open (its read-only attribute cleared), so Save
// writes it; on POSIX the open changes nothing about the file, and a save
// as root writes it all the same.
TEST_F(EditorWindow, ReadOnlyLevelOpensToBeSaved) {
  const std::string path = Level("ro.tr2", 2);
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  const std::vector<uint8_t> before = ReadBytes(path);
  Open(path);
#ifdef _WIN32
  EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none) << "the open clears read-only";
#endif
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  w->Guardar_TR->trigger();
  EXPECT_TRUE(prompts.Boxes.empty()) << (prompts.Boxes.empty() ? "" : prompts.Boxes[0].Text);
  EXPECT_FALSE(program->Doc.Unsaved());
  EXPECT_NE(ReadBytes(path), before);
}

#ifndef _WIN32
// A save killed while it wrote the level in place left a backup: the next
// open says so, names it, and leaves both files. (Windows never saves in
// place, so it leaves no backups.)
TEST_F(EditorWindow, OpenTellsOfAnInterruptedSave) {
  const std::string path = Level("hk1.tr2", 2);
  const std::string backup = path + ".halvesk-backup";
  WriteBytes(backup, CueLevelBytes(2));
  Open(path);
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_NE(prompts.Boxes[0].Text.find("did not finish"), std::string::npos);
  EXPECT_NE(prompts.Boxes[0].Text.find(backup), std::string::npos);
  EXPECT_EQ(program->Doc.GameVersion(), 2);
  EXPECT_TRUE(FileExists(backup));
}
#endif

// Save As writes the level to another file, which the window then names;
// a level file dropped on the window opens as Open does, asking first about
// unsaved edits.
TEST_F(EditorWindow, SaveAsAndDroppedFiles) {
  const std::string path = OpenWithAnEdit("first.tr2");
  const std::string other = dir.File("second.tr2");
  prompts.Files.push_back(other);
  w->SaveAs1->trigger();
  EXPECT_EQ(prompts.Dialogs.back().Title, "Save the level as");
  EXPECT_EQ(program->Doc.Path(), other);
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_EQ(w->windowTitle().toStdString(), "second.tr2[*] \u2014 Halvesk v1.0 by Quorvane");
  EXPECT_EQ(ReadBytes(path), CueLevelBytes(2));
  TR2_Nivel saved;
  ASSERT_EQ(ReadLevelInto(saved, other), 2);
  EXPECT_EQ(ListCues(saved, 1, 3).size(), 3u);

  // A name typed without an extension gets the level's own.
  prompts.Files.push_back(dir.File("third"));
  w->SaveAs1->trigger();
  EXPECT_EQ(program->Doc.Path(), dir.File("third.tr2"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("third.tr2")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("third")));

  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  prompts.Answers.push_back(Answer::No);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  EXPECT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(program->Doc.Path(), path);
  EXPECT_FALSE(program->Doc.Unsaved());
}

// A dropped file is only read: the drag is taken as a copy (never a move),
// a folder is told before anything is asked, and the drop is taken only
// when the level is opened, not on a Cancel to the save question.
TEST_F(EditorWindow, DropsAreCopiesTakenOnlyWhenOpened) {
  const std::string path = Level("dropped.tr2", 2);
  Open(Level("open.tr2", 2));
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  ASSERT_TRUE(program->Doc.Unsaved());
  auto mimeOf = [](const std::string& file) {
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    return mime;
  };
  const auto level = mimeOf(path);
  struct DragCase {
    Qt::DropActions offered;
    bool taken;
    Qt::DropAction as;
  };
  for (const DragCase& c : {DragCase{Qt::CopyAction | Qt::MoveAction, true, Qt::CopyAction},
                            DragCase{Qt::MoveAction | Qt::LinkAction, true, Qt::LinkAction},
                            DragCase{Qt::MoveAction, false, Qt::MoveAction}}) {
    QDragEnterEvent enter(QPoint(300, 300), c.offered, level.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    enter.ignore();
    QApplication::sendEvent(w, &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    EXPECT_EQ(enter.dropAction(), c.as);
  }

  // A drop comes after the drag entered the window, as Qt delivers it.
  auto drop = [&](const QMimeData* mime) {
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    auto event = std::make_unique<QDropEvent>(QPointF(300, 300), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                                              Qt::NoModifier);
    QApplication::sendEvent(w, event.get());
    return event;
  };
  // Cancel: the drop is refused and the edits stay.
  prompts.Answers.push_back(Answer::Cancel);
  EXPECT_FALSE(drop(level.get())->isAccepted());
  EXPECT_EQ(prompts.Questions.size(), 1u);
  EXPECT_TRUE(program->Doc.Unsaved());

  // A folder: told at once, nothing asked.
  const auto folder = mimeOf(dir.Path());
  EXPECT_FALSE(drop(folder.get())->isAccepted());
  EXPECT_EQ(prompts.Questions.size(), 1u);
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_NE(prompts.Boxes[0].Text.find("is a folder"), std::string::npos);

  // No: the level is dropped as a copy and opened.
  prompts.Answers.push_back(Answer::No);
  const auto opened = drop(level.get());
  EXPECT_TRUE(opened->isAccepted());
  EXPECT_EQ(opened->dropAction(), Qt::CopyAction);
  EXPECT_EQ(program->Doc.Path(), path);
}

// What a save does that was not asked for is told: a level that came in a
// ZLIB container is written plain (said at that save only), and Save As
// over a file whose folder takes no new file writes it in place, as Save
// says there.
TEST_F(EditorWindow, SavesTellWhatTheyDidUnasked) {
  const std::vector<uint8_t> plain = CueLevelBytes(3);
  const std::vector<uint8_t> stream = CompressBuffer(plain);
  const auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()), static_cast<int32_t>(plain.size()));
  std::vector<uint8_t> container = stream;
  container.insert(container.begin(), header.begin(), header.end());
  const std::string path = dir.File("packed.tr2");
  WriteBytes(path, container);
  Open(path);
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  w->Guardar_TR->trigger();
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_NE(prompts.Boxes[0].Text.find("came in a ZLIB container and was saved as a plain level"), std::string::npos);
  EXPECT_NE(prompts.Boxes[0].Text.find("--container"), std::string::npos);
  EXPECT_NE(ReadBytes(path), container);
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  w->Guardar_TR->trigger();
  EXPECT_EQ(prompts.Boxes.size(), 1u);  // plain now: nothing more to say

  const std::string other = Level("other.tr2", 3);
  const std::vector<uint8_t> otherBefore = ReadBytes(other);
  InjectFileFault(FileOp::Create, EACCES);
  prompts.Files.push_back(other);
  w->SaveAs1->trigger();
  ClearFileFaults();
  ASSERT_EQ(prompts.Boxes.size(), 2u);
#ifdef _WIN32
  // Windows saves only by replacing the file: the save fails, says so, and
  // the level stays named as it was.
  EXPECT_EQ(prompts.Boxes[1].Icon, MsgIcon::Error);
  EXPECT_EQ(program->Doc.Path(), path);
  EXPECT_EQ(ReadBytes(other), otherBefore);
#else
  EXPECT_NE(prompts.Boxes[1].Text.find("does not let Halvesk create files"), std::string::npos);
  EXPECT_EQ(program->Doc.Path(), other);
  EXPECT_EQ(ReadBytes(other), ReadBytes(path));
#endif
}

TEST_F(EditorExtras, ChainUndoneAndSavedWritesTheOpenedFile) {
  const std::string path = Level("chain.phd", 1);
  const std::vector<uint8_t> original = ReadBytes(path);
  Open(path);
  ChooseBusyAnimation();
  for (int i = 1; i <= 6; ++i) {
    w->ListBox1->setCurrentRow(i % 4);
    w->Edit1->setText(QString::number(i));
    w->Button1->click();
  }
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  w->Guardar_TR->trigger();
  EXPECT_FALSE(program->Doc.Unsaved());
  w->Undo1->trigger();
  EXPECT_TRUE(program->Doc.Unsaved());
  w->Redo1->trigger();
  EXPECT_FALSE(program->Doc.Unsaved()) << "redone back to what was saved";
  while (w->Undo1->isEnabled()) w->Undo1->trigger();
  EXPECT_EQ(Rows(w->ListSoundAnim),
            (std::vector<std::string>{"Sound # 5 Frame: 1", "Sound # 7 Frame: 3", "Sound # 5 Frame: 0", "Sound # 7 Frame: 2"}));
  w->Guardar_TR->trigger();
  EXPECT_EQ(ReadBytes(path), original);

  // Opening a level forgets what could be undone.
  w->Redo1->trigger();
  EXPECT_TRUE(w->Undo1->isEnabled());
  prompts.Answers.push_back(Answer::No);
  Open(path);
  EXPECT_FALSE(w->Undo1->isEnabled());
  EXPECT_FALSE(w->Redo1->isEnabled());
}

#ifndef _WIN32
// A write of several levels that a kill cut short is offered back at the
// next start; Yes puts the previous content back.
TEST_F(EditorWindow, AWriteOfSeveralLevelsCutShortIsOfferedBack) {
  const std::string a = Level("a.tr2", 2), b = Level("b.tr2", 2);
  const std::vector<uint8_t> before = ReadBytes(a), after = CueLevelBytes(2, 8);
  const pid_t child = ::fork();
  if (child == 0) {
    InjectFileFault(FileOp::Rename, kKillProcess, 4);  // 2 copies, the journal, a.tr2
    std::vector<NewContents> files = {{a, {std::span<const uint8_t>(after)}}, {b, {std::span<const uint8_t>(after)}}};
    const std::vector<std::vector<uint8_t>> previous = {before, before};
    ReplaceFilesTogether(files, previous);
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(ReadBytes(a), after);
  prompts.Answers.push_back(Answer::Yes);
  Start({"halvesk"});
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_NE(prompts.Questions[0].find(a + " has the new content; " + b + " has its previous content"), std::string::npos)
      << prompts.Questions[0];
  EXPECT_EQ(ReadBytes(a), before);
  EXPECT_TRUE(InterruptedWrites().empty());
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), "Previous content put back into 1 level");
}
#endif

}  // namespace
