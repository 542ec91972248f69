// The main window as a whole: its menus and layout, the road from opening a
// level to saving it, the keyboard, the desktop's habits, what it remembers
// between runs, its start and its end.
#include "support/editor_window.h"

#include <QMenuBar>

namespace {

TEST_F(EditorWindow, StartsWithNoLevel) {
  EXPECT_EQ(w->windowTitle().toStdString(), "Halvesk v1.0 by Quorvane");
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(windows.Readme->isVisible());
  EXPECT_EQ(program->Doc.GameVersion(), 0);
  EXPECT_EQ(w->ListMoveables->count() + w->ListAnim->count() + w->ListSoundAnim->count() + w->ListBox1->count(), 0);
  EXPECT_EQ(w->Label2->text().toStdString(), "Frames in Animation:");
  EXPECT_TRUE(w->OpenSFX1->isEnabled());
  EXPECT_TRUE(prompts.Boxes.empty());
  // Save with no level writes nothing and shows nothing: both saves are
  // greyed until a level is open.
  EXPECT_FALSE(w->Guardar_TR->isEnabled());
  EXPECT_FALSE(w->SaveAs1->isEnabled());
  w->Guardar_TR->trigger();
  EXPECT_TRUE(prompts.Boxes.empty());
}

TEST_F(EditorWindow, MenuCaptionsAndControlsAsLaidOut) {
  std::vector<std::string> file, help;
  for (QAction* a : w->File1->actions()) file.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  for (QAction* a : w->Help1->actions()) help.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(w->File1->title().toStdString(), "&File");
  EXPECT_EQ(w->Help1->title().toStdString(), "&Help...");
  EXPECT_EQ(file, (std::vector<std::string>{"&Open TR...", "&Save  TR...", "Save &As...", "Recent &Levels", "-",
                                            "Open &Game Folder...", "O&pen SFX...", "-", "&Close"}));
  EXPECT_EQ(help, (std::vector<std::string>{"&ReadMe", "-", "&About.."}));
  EXPECT_EQ(w->OpenTR1->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(w->Guardar_TR->shortcut(), QKeySequence(QKeySequence::Save));
#ifdef _WIN32
  EXPECT_EQ(w->Close1->shortcut(), QKeySequence(QKeySequence::Quit));
#else
  EXPECT_EQ(w->Close1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
#endif
  // Save As has Ctrl+Shift+S also where the platform's standard key is
  // empty (a desktop without a key theme, as offscreen).
  EXPECT_TRUE(w->SaveAs1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));

  // Every caption fits its control at the window's scale, and the buttons
  // keep their places relative to each other. The Sounds tab is laid out
  // by Qt's layouts once it is shown.
  w->TabControl1->setCurrentWidget(w->SoundsPage);
  w->SoundsPage->layout()->activate();
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->window() == w) {  // the preview is a window of its own, laid out by Qt
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->objectName().toStdString();
    }
  for (QCheckBox* c : {w->CheckBox1, w->CheckBox2})
    EXPECT_LE(c->fontMetrics().horizontalAdvance(c->text()), c->width()) << c->objectName().toStdString();
  // (each place is rounded to a pixel at the window's scale on its own)
  EXPECT_NEAR(w->Button2->y() - w->Button1->y(), w->Button3->y() - w->Button2->y(), 1);
  EXPECT_EQ(w->width(), static_cast<int>(574 * w->LayoutScale() + 0.5));
  EXPECT_EQ(w->minimumSize(), w->size());  // the first size is the smallest; the window grows from it
}

// Alt and a caption's underlined letter works a control only where no
// other control in sight has that letter (Qt then only moves the focus
// between them): each tab with the panels beside it has each letter once.
TEST_F(EditorWindow, EachTabsUnderlinedLettersAreItsOwn) {
  Open(Level("keys.tr2", 2));
  auto letter = [](const QString& text) -> QChar {
    for (int i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return text[i + 1].toLower();
    }
    return QChar();
  };
  for (int tab = 0; tab < w->TabControl1->count(); ++tab) {
    w->TabControl1->setCurrentIndex(tab);
    SCOPED_TRACE(w->TabControl1->tabText(tab).toStdString());
    std::map<QChar, std::string> seen;
    auto see = [&](QWidget* widget, const QString& text) {
      const QChar c = letter(text);
      if (c.isNull() || widget->window() != w || !widget->isVisibleTo(w)) return;
      const std::string name = widget->objectName().toStdString() + " \"" + text.toStdString() + "\"";
      const auto [at, fresh] = seen.emplace(c, name);
      EXPECT_TRUE(fresh) << name << " and " << at->second << " share Alt+" << QString(c).toStdString();
    };
    for (QAction* menu : w->menuBar()->actions()) seen.emplace(letter(menu->text()), "the menu " + menu->text().toStdString());
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) see(b, b->text());
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->buddy()) see(l, l->text());
  }
}

TEST_F(EditorWindow, WholeRoadOpenChooseAddSaveReload) {
  const std::string path = Level("road.tr2", 2);
  const std::vector<uint8_t> original = ReadBytes(path);
  Open(path);
  ASSERT_EQ(prompts.Dialogs.size(), 1u);
  EXPECT_EQ(prompts.Dialogs[0].Title, "Choose a valid Tomb Raider File");
  EXPECT_EQ(prompts.Dialogs[0].Filter, "Tomb Raider Files(*.phd,*.tub,*.tr2) (*.[pP][hH][dD] *.[tT][uU][bB] *.[tT][rR]2)");
  EXPECT_EQ(program->Doc.GameVersion(), 2);
  EXPECT_EQ(program->Doc.Path(), path);

  ChooseBusyAnimation();
  // Another cue picked first, one in water: after << Add the new cue is the
  // picked one, and the boxes stay as they were ticked for it.
  w->ListSoundAnim->setCurrentRow(2);
  ASSERT_TRUE(w->CheckBox2->isChecked());
  w->ListBox1->setCurrentRow(2);  // Sound #5
  w->CheckBox1->setChecked(true);
  w->Edit1->setText("1");
  w->Button1->click();
  const std::vector<std::string> rows = Rows(w->ListSoundAnim);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.back(), "Sound # 5 Frame: 1");
  EXPECT_EQ(w->ListSoundAnim->currentRow(), 4);
  EXPECT_TRUE(w->ListSoundAnim->currentItem()->isSelected());
  EXPECT_TRUE(w->CheckBox1->isChecked());
  EXPECT_FALSE(w->CheckBox2->isChecked());
  EXPECT_EQ(w->Edit1->text(), "1");
  EXPECT_EQ(w->ListAnim->currentRow(), 2);
  EXPECT_EQ(program->Editor.CurrentAnimation, kBusyAnimation);
  EXPECT_TRUE(program->Doc.Unsaved());

  w->Guardar_TR->trigger();
  EXPECT_FALSE(program->Doc.Unsaved());
  EXPECT_TRUE(prompts.Boxes.empty());

  // The saved file is the core's own edit of the same level.
  TR2_Nivel expected;
  ReadLevelBytes(original, Game::TR2, expected);
  EditorState state;
  state.CurrentAnimation = kBusyAnimation;
  CollectSoundCommands(expected, state);
  ASSERT_TRUE(AddSoundCommand(expected, state, 0x4005, 1220));
  EXPECT_EQ(ReadBytes(path), WriteLevelBytes(expected, Game::TR2));

  Open(path);
  ChooseBusyAnimation();
  EXPECT_EQ(Rows(w->ListSoundAnim), rows);
}

TEST_F(EditorWindow, ListsRowsByTheirFormats) {
  Open(Level("rows.tr2", 2));
  // After opening, the drop-down shows the first name and its animations
  // are listed below it.
  EXPECT_EQ(w->ListMoveables->currentText().toStdString(), "Lara");
  // A moveable the catalogue does not name shows its object ID.
  EXPECT_EQ(Rows(w->ListMoveables), (std::vector<std::string>{"Lara", "Lara pistol animations", "Object 450", "Lara ponytail"}));
  EXPECT_EQ(w->ListAnim->count(), 120);
  EXPECT_EQ(w->ListAnim->currentRow(), -1);
  EXPECT_EQ(Rows(w->ListBox1), (std::vector<std::string>{"Sound #0", "Sound #1", "Sound #5", "Sound #7"}));
  EXPECT_EQ(program->Editor.RowSoundIDs[2], 5);

  ChooseMoveable(1);
  EXPECT_EQ(Rows(w->ListAnim), (std::vector<std::string>{"Animation #1", "Animation #2", "Animation #3", "Animation #4"}));
  EXPECT_EQ(w->ListAnim->currentRow(), -1);
  w->ListAnim->setCurrentRow(2);
  EXPECT_EQ(program->Editor.CurrentAnimation, 122);
  EXPECT_EQ(w->Label2->text().toStdString(), "Num Frames in Animation: 10");
  EXPECT_EQ(Rows(w->ListSoundAnim), (std::vector<std::string>{"Sound # 5 Frame: 1", "Sound # 7 Frame: 3",
                                                              "Sound # 5 Frame: 0", "Sound # 7 Frame: 2"}));

  // Another moveable, one without animations, leaves nothing of the one
  // before: no commands, no frame count, empty fields, and edit buttons
  // that say what they need.
  w->ListSoundAnim->setCurrentRow(1);
  ASSERT_FALSE(w->Edit1->text().isEmpty());
  ChooseMoveable(2);
  EXPECT_EQ(Rows(w->ListAnim), std::vector<std::string>{"No Animation"});
  EXPECT_FALSE(w->ListAnim->isEnabled());
  EXPECT_EQ(w->ListSoundAnim->count(), 0);
  EXPECT_EQ(w->Label2->text().toStdString(), "Frames in Animation:");
  EXPECT_TRUE(w->Edit1->text().isEmpty());
  EXPECT_FALSE(w->CheckBox1->isChecked() || w->CheckBox2->isChecked());
  EXPECT_TRUE(w->Timeline->Markers().empty());
  for (QPushButton* b : {w->Button1, w->Button2, w->Button3, w->Button5, w->Button6}) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
  }

  // Typed text completes to the first row that begins with it; what is
  // typed right after an open replaces the name shown.
  ChooseMoveable(1);
  Open(program->Doc.Path());
  QTest::keyClicks(w->ListMoveables->lineEdit(), "lara po");
  EXPECT_EQ(w->ListMoveables->currentIndex(), 3);
  EXPECT_EQ(w->ListMoveables->currentText().toStdString(), "Lara ponytail");
  EXPECT_EQ(Rows(w->ListAnim).size(), 6u);
  EXPECT_EQ(w->TimelineMoveables->currentIndex(), 3);
  // Text that matches no row chooses no moveable: nothing of the last one
  // stays listed.
  QTest::keyClicks(w->ListMoveables->lineEdit(), "x");
  EXPECT_EQ(w->ListMoveables->currentText().toStdString(), "Lara pox");
  EXPECT_EQ(program->Editor.CurrentMoveable, -1);
  EXPECT_EQ(Rows(w->ListAnim), std::vector<std::string>{"No Animation"});
  EXPECT_EQ(w->TimelineMoveables->currentIndex(), -1);
  // Backspace and Delete delete instead of completing again, typed where
  // the user's keys go: into the combo box, which hands them to its field.
  w->ListMoveables->lineEdit()->setText("Lara p");
  w->ListMoveables->lineEdit()->end(false);
  QTest::keyClick(w->ListMoveables->lineEdit(), Qt::Key_Backspace);
  QTest::keyClick(w->ListMoveables->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(w->ListMoveables->currentText().toStdString(), "Lara");
  EXPECT_EQ(program->Editor.CurrentMoveable, 0);
  for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
    SCOPED_TRACE(key);
    w->ListMoveables->lineEdit()->clear();
    QTest::keyClicks(w->ListMoveables, "Lara po");
    ASSERT_EQ(w->ListMoveables->currentText().toStdString(), "Lara ponytail");
    ASSERT_EQ(w->ListMoveables->lineEdit()->selectedText().toStdString(), "nytail");
    QTest::keyClick(w->ListMoveables, key);  // the completion goes
    EXPECT_EQ(w->ListMoveables->currentText().toStdString(), "Lara po");
    QTest::keyClick(w->ListMoveables, Qt::Key_Backspace);
    EXPECT_EQ(w->ListMoveables->currentText().toStdString(), "Lara p");
  }
}

TEST_F(EditorWindow, ReadmeWindowAndAboutBox) {
  w->ReadMe1->trigger();
  w->ReadMe1->trigger();
  int shown = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<About*>(top) && top->isVisible()) ++shown;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(windows.Readme->windowTitle().toStdString(), "Readme File");
  EXPECT_FALSE(windows.Readme->Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(windows.Readme->Memo1->isReadOnly());

  w->About1->trigger();
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_EQ(prompts.Boxes[0].Caption, "About Halvesk 1.0");
  EXPECT_EQ(prompts.Boxes[0].Icon, MsgIcon::None);
  EXPECT_FALSE(prompts.Boxes[0].BlocksWindows);
  EXPECT_NE(prompts.Boxes[0].Text.find('@'), std::string::npos);
}

TEST_F(EditorWindow, MissingReadmeIsNamedAndTheEditorGoesOn) {
  Start({"halvesk"}, dir.Path() + kSeparator);
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_EQ(prompts.Boxes[0].Text, "Cannot open file " + dir.File("Readme.txt") + ".");
  EXPECT_EQ(prompts.Boxes[0].Caption, "Halvesk");
  EXPECT_EQ(prompts.Boxes[0].Icon, MsgIcon::Error);
  EXPECT_TRUE(w->isVisible());
  w->ReadMe1->trigger();
  EXPECT_TRUE(windows.Readme->isVisible());
  EXPECT_TRUE(windows.Readme->Memo1->toPlainText().isEmpty());

  // The readme is single-byte text, shown unchanged; it is read once.
  WriteBytes(dir.File("Readme.txt"), {'c', 'a', 'f', 0xE9, '\r', '\n', 'x'});
  Start({"halvesk"}, dir.Path() + kSeparator);
  EXPECT_EQ(windows.Readme->Memo1->toPlainText(), QString::fromUtf8("caf\u00E9\nx"));
  WriteBytes(dir.File("Readme.txt"), {'n', 'e', 'w'});
  w->ReadMe1->trigger();
  EXPECT_EQ(windows.Readme->Memo1->toPlainText(), QString::fromUtf8("caf\u00E9\nx"));
}

TEST_F(EditorWindow, OpensTheFilesNamedOnTheCommandLine) {
  const std::string level = Level("args.tr2", 2);
  const std::string bank = dir.File("MAIN.SFX");
  WriteBytes(bank, WaveImage({9, 9}));
  Start({"halvesk", QString::fromStdString(level), "--sfx", QString::fromStdString(bank)});
  EXPECT_EQ(program->Doc.GameVersion(), 2);
  EXPECT_EQ(program->Doc.Path(), level);
  EXPECT_EQ(program->Bank.Path(), bank);
  EXPECT_EQ(w->ListMoveables->count(), 4);
  EXPECT_TRUE(prompts.Dialogs.empty());

  // A file that is not there is reported like any open error.
  Start({"halvesk", QString::fromStdString(dir.File("missing.tr2"))});
  ASSERT_EQ(prompts.Boxes.size(), 1u);
  EXPECT_EQ(prompts.Boxes[0].Text, "File not found (" + dir.File("missing.tr2") + ").");
  EXPECT_EQ(program->Doc.GameVersion(), 0);

  Start({"halvesk", "--bogus"});
  EXPECT_NE(prompts.Boxes.back().Text.find("Usage: halvesk [LEVEL] [--sfx BANK]"), std::string::npos);
}

#ifndef _WIN32
// A file name that is not UTF-8 opens from the command line by its bytes
// (POSIX names are bytes; Windows names are always text).
TEST_F(EditorWindow, CommandLineNamesThatAreNotUtf8) {
  const std::string name = dir.File("caf\xE9.tr2");  // Latin-1, not UTF-8
  WriteBytes(name, CueLevelBytes(2));
  const std::vector<std::string> raw = {"halvesk", name};
  windows = {};
  program = std::make_unique<Program>();
  program->DataFolder = ExecutableFolder();
  program->SettingsFile = dir.File("halvesk.ini");
  windows = StartUp(*program, prompts, {"halvesk", QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()))}, raw);
  w = windows.Principal.get();
  EXPECT_TRUE(prompts.Boxes.empty()) << (prompts.Boxes.empty() ? "" : prompts.Boxes[0].Text);
  EXPECT_EQ(program->Doc.Path(), name);
  EXPECT_EQ(program->Doc.GameVersion(), 2);
}
#endif

#ifndef _WIN32
// A request to end the program (SIGTERM), also after a sound has played,
// never waits on a question: the unsaved edits go to a recovery file, the
// level stays as it was, and the window closes. The next start offers the
// kept edits, which come back exactly; a save writes them and the recovery
// goes.
TEST_F(EditorWindow, TerminationRequestKeepsUnsavedEditsForTheNextStart) {
  const std::string path = Level("one.phd", 1);
  const std::vector<uint8_t> original = ReadBytes(path);
  Open(path);
  w->ListBox1->setCurrentRow(0);
  w->Button4->click();  // the sound output is started
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  const std::vector<uint8_t> edited = WriteLevelBytes(program->Doc.Level(), Game::TR1);
  ASSERT_NE(edited, original);
  ::raise(SIGTERM);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
  EXPECT_TRUE(prompts.Questions.empty());
  EXPECT_EQ(ReadBytes(path), original);
  ASSERT_EQ(ListRecoveries(path).size(), 1u);

  // The next start: Keep for Later leaves it, and the next open of the
  // level offers it again; Open brings the edits back, unsaved.
  prompts.Forms.push_back([&path](QDialog& d) {
    EXPECT_TRUE(d.findChild<QLabel*>()->text().contains(QString::fromStdString(path)));
    d.findChild<QPushButton*>("Keep for Later")->click();
    return true;
  });
  Start({"halvesk"});
  EXPECT_FALSE(program->Doc.IsOpen());
  ASSERT_EQ(ListRecoveries(path).size(), 1u);
  prompts.Forms.push_back([](QDialog& d) {
    d.findChild<QPushButton*>("Open")->click();
    return true;
  });
  Start({"halvesk", QString::fromStdString(path)});
  EXPECT_EQ(prompts.FormsShown.size(), 2u);
  EXPECT_EQ(program->Doc.Path(), path);
  EXPECT_TRUE(program->Doc.Unsaved());
  EXPECT_EQ(WriteLevelBytes(program->Doc.Level(), Game::TR1), edited);
  w->Guardar_TR->trigger();
  program->Recovery.Flush();
  EXPECT_EQ(ReadBytes(path), edited);
  EXPECT_TRUE(ListRecoveries(path).empty());
}
#endif

// Every view follows the document: a change made through the document
// alone (no button, no handler) shows in the command list, the timeline,
// the Edit menu and the status line; another level in the moveable and
// sound lists.
TEST_F(EditorWindow, ViewsFollowTheDocumentAlone) {
  Open(Level("doc.tr2", 2));
  ChooseBusyAnimation();
  ASSERT_EQ(w->ListSoundAnim->count(), 4);
  EditorState state;
  ASSERT_TRUE(SelectAnimation(program->Doc.Level(), state, 1, 3));
  ASSERT_TRUE(program->Doc.Edit("Add Sound # 5 Frame: 7", state.CurrentAnimation, [&](TR2_Nivel& l) {
    return AddSoundCommand(l, state, 5, StoredFrame(l, state.CurrentAnimation, 7));
  }));
  EXPECT_EQ(Rows(w->ListSoundAnim).back(), "Sound # 5 Frame: 7");
  EXPECT_EQ(w->Timeline->Markers().size(), 5u);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Add Sound # 5 Frame: 7");
  EXPECT_TRUE(w->StatusLine->text().contains("5 cues"));
  EXPECT_TRUE(w->StatusLine->text().contains("unsaved changes"));

  program->Doc.Undo();
  EXPECT_EQ(w->ListSoundAnim->count(), 4);
  EXPECT_EQ(w->Timeline->Markers().size(), 4u);
  EXPECT_FALSE(w->Undo1->isEnabled());
  EXPECT_FALSE(w->StatusLine->text().contains("unsaved"));

  program->Doc.Redo();
  program->Doc.Save();
  EXPECT_FALSE(w->StatusLine->text().contains("unsaved"));

  ASSERT_FALSE(program->Doc.Open(Level("other.phd", 1)));
  EXPECT_TRUE(w->StatusLine->text().startsWith("TR1"));
  EXPECT_EQ(w->ListAnim->count(), AnimationCountOf(program->Doc.Level(), 0));
  EXPECT_EQ(w->ListAnim->currentRow(), -1);
  EXPECT_EQ(w->ListSoundAnim->count(), 0);
  EXPECT_TRUE(w->Timeline->Markers().empty());
  EXPECT_FALSE(w->OpenSFX1->isEnabled());
  EXPECT_EQ(w->ListMoveables->count(), 4);
}

// The habits of a desktop program: the file and its unsaved mark in the
// title, Enter in "Frame:" applies it, the Delete key deletes the picked cue,
// and a save is told in the status bar.
TEST_F(EditorWindow, DesktopHabits) {
  const std::string path = Level("habits.tr2", 2);
  Open(path);
  EXPECT_EQ(w->windowTitle().toStdString(), "habits.tr2[*] \u2014 Halvesk v1.0 by Quorvane");
  EXPECT_FALSE(w->isWindowModified());
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(1);  // sound 7 at frame 3
  w->Edit1->setText("6");
  QTest::keyClick(w->Edit1, Qt::Key_Return);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 6");
  EXPECT_TRUE(w->isWindowModified());
  // The frame applied, Ctrl+Z in the field undoes the edit (the field has
  // no typing of its own left to undo), and Ctrl+Shift+Z redoes it; while
  // something typed is pending, Ctrl+Z takes that back first.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->Edit1->setFocus();
  QTest::keyClick(w->Edit1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 3");
  QTest::keyClick(w->Edit1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 6");
  w->Edit1->selectAll();
  QTest::keyClicks(w->Edit1, "9");
  QTest::keyClick(w->Edit1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Edit1->text().toStdString(), "6");
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 6");
  // A frame typed and not applied is asked about before another moveable
  // or animation is chosen: Cancel keeps both, Yes applies it first.
  w->Edit1->selectAll();
  QTest::keyClicks(w->Edit1, "8");
  prompts.Answers.push_back(Answer::Cancel);
  ChooseMoveable(0);
  ASSERT_EQ(prompts.Questions.size(), 1u);
  EXPECT_EQ(prompts.Questions[0], "Frame 8 was typed for the cue of Sound # 7 at frame 6 and not applied. Apply it before going on?");
  EXPECT_EQ(program->Picked.Moveable(), 1);
  EXPECT_EQ(w->ListMoveables->currentIndex(), 1);
  EXPECT_EQ(w->Edit1->text().toStdString(), "8");
  prompts.Answers.push_back(Answer::Yes);
  w->ListAnim->setCurrentRow(0);
  EXPECT_EQ(program->Picked.Animation(), kBusyAnimation - 2);
  EXPECT_EQ(Rows(w->ListSoundAnim).size(), 0u);
  w->ListAnim->setCurrentRow(2);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 8");
  w->Undo1->trigger();  // back to frame 6 for what follows
  w->ListSoundAnim->setCurrentRow(1);

  w->ListSoundAnim->setFocus();
  w->ListSoundAnim->setCurrentRow(0);
  QTest::keyClick(w->ListSoundAnim, Qt::Key_Delete);
  EXPECT_EQ(w->ListSoundAnim->count(), 3);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Delete Sound # 5 Frame: 1 (Lara pistol animations, Animation #3)");
  // The cue that followed is picked, and the fields show it, not the cue deleted.
  EXPECT_EQ(w->ListSoundAnim->currentItem()->text().toStdString(), "Sound # 7 Frame: 6");
  EXPECT_EQ(w->Edit1->text().toStdString(), "6");
  EXPECT_FALSE(w->CheckBox1->isChecked());
  // The last cue deleted leaves none picked and the fields empty.
  w->ListSoundAnim->setCurrentRow(2);
  QTest::keyClick(w->ListSoundAnim, Qt::Key_Delete);
  EXPECT_TRUE(w->ListSoundAnim->selectedItems().isEmpty());
  EXPECT_TRUE(w->Edit1->text().isEmpty());
  EXPECT_FALSE(w->CheckBox1->isChecked() || w->CheckBox2->isChecked());
  w->Undo1->trigger();

  w->Guardar_TR->trigger();
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), "Saved");
  EXPECT_TRUE(prompts.Boxes.empty());
  // Undone back to what was saved, nothing was written: the bar says so.
  w->ListSoundAnim->setCurrentRow(0);
  QTest::keyClick(w->ListSoundAnim, Qt::Key_Delete);
  w->statusBar()->clearMessage();
  w->Undo1->trigger();
  EXPECT_FALSE(w->isWindowModified());
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), "As saved: nothing to write");
}

// Every pick goes through the selection beside the document, and the edit
// buttons follow it: a moveable drops the animation and cue chosen before.
TEST_F(EditorWindow, PicksGoThroughTheSelection) {
  Open(Level("picks.tr2", 2));
  const Selection& picked = program->Picked;
  ChooseBusyAnimation();
  EXPECT_EQ(picked.Moveable(), 1);
  EXPECT_EQ(picked.Animation(), kBusyAnimation);
  EXPECT_EQ(picked.Cue(), -1);
  EXPECT_FALSE(w->Button3->isEnabled());
  w->ListSoundAnim->setCurrentRow(1);
  EXPECT_EQ(picked.Cue(), 1);
  EXPECT_TRUE(w->Button3->isEnabled());
  w->ListBox1->setCurrentRow(2);
  EXPECT_EQ(picked.Sound(), std::optional<int16_t>(5));
  EXPECT_TRUE(w->Button2->isEnabled());
  w->SoundIdField->setText("9999");
  emit w->SoundIdField->textEdited("9999");
  EXPECT_EQ(picked.Sound(), std::nullopt);
  EXPECT_FALSE(w->Button2->isEnabled());
  ChooseMoveable(3);
  EXPECT_EQ(picked.Moveable(), 3);
  EXPECT_EQ(picked.Animation(), -1);
  EXPECT_EQ(picked.Cue(), -1);
  EXPECT_FALSE(w->Button3->isEnabled());
}

// From the keyboard alone: Tab into a list with nothing picked picks its
// first row, as a click would, so Down then goes to the second and Delete
// works on what is shown; a list that has a pick keeps it.
TEST_F(EditorWindow, TabIntoAListPicksItsFirstRow) {
  Open(Level("keys.tr2", 2));
  ChooseMoveable(1);
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(w->ListAnim->selectedItems().isEmpty());
  w->ListAnim->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(SelectedRow(w->ListAnim), 0);
  QTest::keyClick(w->ListAnim, Qt::Key_Down);
  QTest::keyClick(w->ListAnim, Qt::Key_Down);
  EXPECT_EQ(SelectedRow(w->ListAnim), 2);
  ASSERT_GT(w->ListSoundAnim->count(), 0);
  w->ListSoundAnim->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(SelectedRow(w->ListSoundAnim), 0);
  EXPECT_FALSE(w->Edit1->text().isEmpty());  // the cue's fields are shown
  w->ListBox1->setCurrentRow(3);
  w->ListBox1->setFocus(Qt::BacktabFocusReason);
  EXPECT_EQ(SelectedRow(w->ListBox1), 3);
  // A click's focus leaves the picking to the click.
  w->ListMoveables->setFocus(Qt::TabFocusReason);
  w->ListAnim->clearSelection();
  w->ListAnim->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(SelectedRow(w->ListAnim), -1);
}

// The window grows: its lists and the timeline take the room, the buttons
// and fields keep their size, and nothing overlaps. Back at its first size,
// every control is where the layout puts it.
TEST_F(EditorWindow, LayoutGrowsWithTheWindow) {
  const QSize first = w->size();
  EXPECT_EQ(w->minimumSize(), first);
  std::map<QWidget*, QRect> before;
  for (QWidget* c : w->findChildren<QWidget*>()) before[c] = c->geometry();

  w->resize(first + QSize(300, 200));
  EXPECT_EQ(w->ListAnim->height(), before[w->ListAnim].height() + 200);
  EXPECT_EQ(w->ListSoundAnim->height(), before[w->ListSoundAnim].height() + 200);
  EXPECT_EQ(w->ListBox1->height(), before[w->ListBox1].height() + 200);
  EXPECT_EQ(w->Timeline->height(), before[w->Timeline].height() + 200);
  for (QListWidget* list : {w->ListAnim, w->ListSoundAnim, w->ListBox1})
    EXPECT_EQ(list->width(), before[list].width() + 100) << list->objectName().toStdString();
  for (QWidget* fixed : std::initializer_list<QWidget*>{w->Button1, w->Button2, w->Button3, w->Button4, w->Button5, w->Button6,
                                                        w->Edit1, w->CheckBox1, w->CheckBox2})
    EXPECT_EQ(fixed->size(), before[fixed].size()) << fixed->objectName().toStdString();
  // Left to right, the columns and the buttons between them keep apart.
  auto right = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(c->width(), 0)).x(); };
  auto left = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(0, 0)).x(); };
  EXPECT_LT(right(w->GroupBox2), left(w->GroupBox3));
  EXPECT_LT(right(w->GroupBox3), left(w->Button1));
  EXPECT_LT(right(w->Button1), left(w->GroupBox5));
  EXPECT_LE(right(w->GroupBox5), right(w->TabControl1));
  auto bottom = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(0, c->height())).y(); };
  auto top = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(0, 0)).y(); };
  EXPECT_LT(bottom(w->ListSoundAnim), top(w->GroupBox4));
  EXPECT_LT(bottom(w->ListBox1), top(w->Button4));
  EXPECT_LE(bottom(w->GroupBox5), bottom(w->TabControl1));

  w->resize(first);
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (before.count(c) && !c->objectName().isEmpty() && c->parentWidget() != w->statusBar()) {
      EXPECT_EQ(c->geometry(), before[c]) << c->objectName().toStdString();
    }
  }
}

// What the window remembers between runs: its size, the tab shown, the
// recent levels (newest first, at most 8; a missing one is dropped with a
// word) and the folder the level dialog last used.
TEST_F(EditorWindow, RemembersBetweenRuns) {
  const std::string a = Level("a.tr2", 2), b = Level("b.phd", 1);
  Open(a);
  Open(b);
  w->TabControl1->setCurrentIndex(1);
  const QSize bigger = w->size() + QSize(50, 50);  // still inside the test screen
  // The game folder listed and the bank opened come back too.
  const std::string game = dir.File("game"), bank = dir.File("MAIN.SFX");
  std::filesystem::create_directory(game);
  WriteBytes(game + "/x.tr2", CueLevelBytes(2));
  WriteBytes(bank, WaveImage({1, 2, 3}));
  w->ListGameFolder(game);
  w->Levels->WaitForScan();
  w->OpenSfx(bank);
  w->resize(bigger);
  w->Close1->trigger();

  Start({"halvesk"});
  w->Levels->WaitForScan();
  EXPECT_EQ(program->Folder.Folder(), game);
  EXPECT_EQ(program->Folder.Levels().size(), 1u);
  EXPECT_EQ(program->Bank.Path(), bank);
  // The size comes back; the Levels panel, shown again, widens it.
  EXPECT_EQ(w->height(), bigger.height());
  EXPECT_GE(w->width(), bigger.width());
  EXPECT_EQ(w->TabControl1->currentIndex(), 1);
  std::vector<std::string> recent;
  for (QAction* r : w->RecentMenu->actions()) recent.push_back(r->text().toStdString());
  EXPECT_EQ(recent, (std::vector<std::string>{"&1 " + b, "&2 " + a}));
  prompts.Files.push_back(std::nullopt);
  w->OpenTR1->trigger();
  EXPECT_EQ(prompts.Dialogs.back().Directory + kSeparator, FolderOf(b));

  w->RecentMenu->actions()[1]->trigger();
  EXPECT_EQ(program->Doc.Path(), a);
  ::unlink(b.c_str());
  w->RecentMenu->actions()[1]->trigger();
  EXPECT_NE(prompts.Boxes.back().Text.find("is no longer there"), std::string::npos);
  EXPECT_EQ(w->RecentMenu->actions().size(), 1);
  EXPECT_EQ(program->Doc.Path(), a);
}

// The window fits the screen it opens on: a size and place restored from a
// larger screen are cut and moved inside it, and on a screen smaller than
// the layout the form scrolls, its controls where the layout puts them.
TEST_F(EditorWindow, WindowFitsTheScreen) {
  const QRect screen = w->screen()->availableGeometry();
  const QSize first = w->size();
  w->setGeometry(screen.left() - 500, screen.top() - 300, screen.width() + 900, screen.height() + 700);
  w->Close1->trigger();
  Start({"halvesk"});
  QApplication::processEvents();
  EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y() << " " << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " in " << screen.width() << "x" << screen.height();
  EXPECT_EQ(w->minimumSize(), first);

  // A screen smaller than the layout: the window fits it and the form scrolls.
  w->resize(first);
  QApplication::processEvents();
  std::map<QWidget*, QRect> placed;
  for (QWidget* c : {static_cast<QWidget*>(w->TabControl1), static_cast<QWidget*>(w->GroupBox5), static_cast<QWidget*>(w->Button4)})
    placed[c] = c->geometry();
  const QRect small(screen.topLeft() + QPoint(40, 30), first - QSize(200, 150));
  w->FitToScreen(small);
  QApplication::processEvents();
  EXPECT_TRUE(small.contains(w->frameGeometry()));
  EXPECT_TRUE(w->FormScroll->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(w->FormScroll->verticalScrollBar()->isVisible());
  for (const auto& [control, where] : placed) EXPECT_EQ(control->geometry(), where) << control->objectName().toStdString();
}

// Ctrl+Tab turns the tabs from the animation list, which stands outside the
// tab strip, and Tab then reaches the ruler, which ends inside its page.
// A tab turned (clicked, or Ctrl+Tab) while a control of the first tab has
// the keyboard keeps the sound in hand: the keyboard goes to the new tab's
// first control, not through the level sound list, which would pick its
// first row.
TEST_F(EditorExtras, TurningATabKeepsTheSoundInHand) {
  OpenActive("turn.tr2");
  w->SoundIdField->setFocus();
  QTest::keyClicks(w->SoundIdField, "9");  // a sound the level lacks
  ASSERT_EQ(program->Picked.Sound(), std::optional<int16_t>(9));
  QTabBar* bar = w->TabControl1->tabBar();
  w->CheckBox1->setFocus();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(w->TabControl1->currentIndex(), 1);
  EXPECT_EQ(QApplication::focusWidget(), w->Timeline);
  EXPECT_EQ(program->Picked.Sound(), std::optional<int16_t>(9));
  w->TabControl1->setCurrentIndex(0);
  w->CheckBox1->setFocus();
  QTest::keyClick(w->CheckBox1, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(w->TabControl1->currentIndex(), 1);
  EXPECT_EQ(program->Picked.Sound(), std::optional<int16_t>(9));
  // A click on the tab shown changes nothing.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(QApplication::focusWidget(), w->Timeline);
}

}  // namespace
