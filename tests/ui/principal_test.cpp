#include "ui/principal.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QMimeData>
#include <QDropEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QClipboard>
#include <QWheelEvent>
#include <QUrl>
#include <QStatusBar>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>

#include "anim/cue_edit.h"
#include "ui/game_comparison_view.h"
#include "ui/levels_panel.h"
#include <QDockWidget>
#include "level/level_io.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "model/recovery.h"
#include "platform/audio_output.h"
#include "platform/files.h"
#include "support/cue_level.h"
#include "ui/document_signal.h"
#include "sound/playback.h"
#include "sound/sound_table.h"
#include "ui/cue_actions.h"
#include "ui/sounds_view.h"
#include "ui/status_view.h"
#include "ui/uses_problems_view.h"
#include "support/level_fixture.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "support/read_level.h"
#include "ui/about.h"
#include "ui/preview.h"
#include "ui/startup.h"
#include "ui/timeline.h"
#include "anim/sound_commands.h"
#include "anim/cue_list.h"
#include "anim/cue_apply.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of(kSeparator) + 1); }

std::vector<std::string> Rows(const QListWidget* list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

std::vector<std::string> Rows(const QComboBox* combo) {
  std::vector<std::string> rows;
  for (int i = 0; i < combo->count(); ++i) rows.push_back(combo->itemText(i).toStdString());
  return rows;
}

std::vector<std::vector<std::string>> Rows(const QTreeWidget* table) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < table->topLevelItemCount(); ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < table->columnCount(); ++c) row.push_back(table->topLevelItem(i)->text(c).toStdString());
    rows.push_back(row);
  }
  return rows;
}

class EditorWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // Recovery files, journals and backups go to the test's own cache folder.
    CacheIn(dir.File("cache"));
    Start({"halvesk"});
  }

  // Where the user's cache folder is, on either system.
  static void CacheIn(const std::string& folder) {
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(folder));
    qputenv("LOCALAPPDATA", QByteArray::fromStdString(folder));
  }

  void Start(QStringList arguments, const std::string& dataFolder = ExecutableFolder()) {
    windows = {};
    program = std::make_unique<Program>();
    program->DataFolder = dataFolder;
    program->SettingsFile = dir.File("halvesk.ini");
    windows = StartUp(*program, prompts, arguments);
    w = windows.Principal.get();
  }

  void TearDown() override {
    // Nothing unsaved is left to ask about when the window goes.
    if (program->Doc.Unsaved()) prompts.Answers.push_back(Answer::No);
    windows = {};
  }

  std::string Level(const std::string& name, int game, int padding = 0) {
    const std::string path = dir.File(name);
    WriteBytes(path, CueLevelBytes(game, padding));
    return path;
  }

  void Open(const std::string& path) {
    prompts.Files.push_back(path);
    w->OpenTR1->trigger();
  }

  // The user picks a row of the moveable drop-down.
  void ChooseMoveable(int row) {
    w->ListMoveables->setCurrentIndex(row);
    emit w->ListMoveables->activated(row);
  }

  // Moveable 1, its third animation (level-wide 122).
  void ChooseBusyAnimation() {
    ChooseMoveable(1);
    w->ListAnim->setCurrentRow(2);
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const Box& b : prompts.Boxes) texts.push_back(b.Text);
    return texts;
  }

  TempDir dir;
  ScriptedPrompts prompts;
  std::unique_ptr<Program> program;
  Windows windows;
  PrincipalFrm* w = nullptr;
};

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
  std::vector<std::vector<uint8_t>> played;
  SetWaveSink([&](std::span<const uint8_t> image) { played.emplace_back(image.begin(), image.end()); });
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
  std::vector<std::vector<uint8_t>> played;
  SetWaveSink([&](std::span<const uint8_t> image) { played.emplace_back(image.begin(), image.end()); });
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

// While edits are unsaved the recovery file is kept current a few seconds
// after the last one (a crash loses at most those seconds); it goes when
// the edits are undone back to what was saved, or saved; a recovery whose
// level changed on disk since says so.
TEST_F(EditorWindow, RecoveryFollowsTheUnsavedEdits) {
  const std::string path = Level("two.tr2", 2);
  Open(path);
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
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
  const std::string path = Level("shared.tr2", 2);
  Open(path);
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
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

// The Timeline tab: the timeline takes the page's width beside the
// animation list (the level sound list stands over the first page only),
// grows with the window, and the moveable is chosen there too.
TEST_F(EditorWindow, TimelineTabTakesTheWidthAndChoosesTheMoveable) {
  Open(Level("tab.tr2", 2));
  w->TabControl1->setCurrentIndex(1);
  EXPECT_FALSE(w->GroupBox5->isVisible());
  auto right = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(c->width(), 0)).x(); };
  auto left = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(0, 0)).x(); };
  EXPECT_LT(right(w->GroupBox2), left(w->Timeline));
  EXPECT_LE(right(w->Timeline), right(w->TabControl1));
  EXPECT_GT(right(w->Timeline), left(w->GroupBox5) + w->GroupBox5->width() / 2);
  const int width = w->Timeline->width();
  w->resize(w->size() + QSize(300, 0));
  EXPECT_EQ(w->Timeline->width(), width + 200);
  EXPECT_LE(right(w->Timeline), right(w->TabControl1));

  // Either drop-down chooses the moveable, and both show it.
  EXPECT_EQ(Rows(w->TimelineMoveables), Rows(w->ListMoveables));
  EXPECT_EQ(w->TimelineMoveables->currentIndex(), 0);
  w->TimelineMoveables->setCurrentIndex(3);
  emit w->TimelineMoveables->activated(3);
  EXPECT_EQ(w->ListMoveables->currentIndex(), 3);
  EXPECT_EQ(program->Editor.CurrentMoveable, 3);
  EXPECT_EQ(Rows(w->ListAnim).size(), 6u);
  ChooseMoveable(1);
  EXPECT_EQ(w->TimelineMoveables->currentIndex(), 1);

  w->TabControl1->setCurrentIndex(0);
  EXPECT_TRUE(w->GroupBox5->isVisible());

  // Uses and Problems are the level's: the page shows them alone, across
  // its width, with no animation list and no empty box beside them; back on
  // the first page the animation list is there again.
  w->TabControl1->setCurrentWidget(w->ReviewPage);
  EXPECT_FALSE(w->GroupBox2->isVisible());
  EXPECT_FALSE(w->GroupBox5->isVisible());
  // The margins a style gives grow with the layout's scale.
  const int margin = static_cast<int>(16 * w->LayoutScale() + 0.5);
  for (QWidget* box : {static_cast<QWidget*>(w->Review->UsesBox), static_cast<QWidget*>(w->Review->ProblemsBox)}) {
    EXPECT_LE(left(box), left(w->TabControl1) + margin);
    EXPECT_GE(right(box), right(w->TabControl1) - margin);
  }
  w->TabControl1->setCurrentIndex(0);
  EXPECT_TRUE(w->GroupBox2->isVisible());
}

// Undo and redo of an edit made in another animation bring that animation
// into view, under its moveable.
TEST_F(EditorWindow, UndoShowsTheAnimationItChanged) {
  Open(Level("undo.tr2", 2));
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
  ASSERT_EQ(w->ListSoundAnim->count(), 3);
  ChooseMoveable(0);
  w->ListAnim->setCurrentRow(5);
  w->Undo1->trigger();
  EXPECT_EQ(w->ListMoveables->currentIndex(), 1);
  EXPECT_EQ(w->ListAnim->currentRow(), 2);
  EXPECT_EQ(program->Editor.CurrentAnimation, 122);
  EXPECT_EQ(w->ListSoundAnim->count(), 4);
  ChooseMoveable(0);
  w->Redo1->trigger();
  EXPECT_EQ(w->ListAnim->currentRow(), 2);
  EXPECT_EQ(w->ListSoundAnim->count(), 3);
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

// Save As writes the level to another file, which the window then names;
// a level file dropped on the window opens as Open does, asking first about
// unsaved edits.
TEST_F(EditorWindow, SaveAsAndDroppedFiles) {
  const std::string path = Level("first.tr2", 2);
  Open(path);
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(0);
  w->Button3->click();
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

// The status line alone over a document: what it says follows each change
// of the document, read from the core.
TEST(StatusView, FollowsTheDocumentAlone) {
  TempDir dir;
  LevelDocument doc;
  DocumentSignal signal(doc);
  StatusView view(doc, signal);
  EXPECT_EQ(view.text().toStdString(), "No level open");
  const std::string path = dir.File("alone.tr2");
  WriteBytes(path, CueLevelBytes(2));
  ASSERT_FALSE(doc.Open(path));
  const std::string opened = view.text().toStdString();
  EXPECT_EQ(opened, "TR2  \u00B7  alone.tr2  \u00B7  4 cues  \u00B7  0 without a sound  \u00B7  1 problem");
  EditorState state;
  ASSERT_TRUE(SelectAnimation(doc.Level(), state, 1, 3));
  ASSERT_TRUE(doc.Edit("Add", kBusyAnimation, [&](TR2_Nivel& l) { return AddSoundCommand(l, state, 9, 1222); }));
  EXPECT_EQ(view.text().toStdString(),
            "TR2  \u00B7  alone.tr2  \u00B7  5 cues  \u00B7  1 without a sound  \u00B7  2 problems  \u00B7  unsaved changes");
  doc.Undo();
  EXPECT_EQ(view.text().toStdString(), opened);
}

// The timeline's keys act only on what it draws: an animation of no frames
// draws nothing, and Shift+Right moves nothing.
TEST(Timeline, KeysDoNothingWhereNoFrameIsDrawn) {
  TimelineView view;
  int moved = 0, picked = 0;
  view.MarkerMoved = [&](int, int, bool) { ++moved; };
  view.RowPicked = [&](int) { ++picked; };
  for (int frames : {0, 10}) {
    view.SetAnimation(frames, {TimelineMarker{0, 3, Condition::Land, false, "Sound # 1 Frame: 3"}}, {});
    view.SetSelectedRow(0);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Left);
  }
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(picked, 1);
}

TEST(QtNameFilter, ConvertsTheDialogFiltersToEitherCase) {
  EXPECT_EQ(QtNameFilter("A(*.x)|*.ab;*.c1"), "A(*.x) (*.[aA][bB] *.[cC]1)");
  EXPECT_EQ(QtNameFilter("plain"), "plain");
}

}  // namespace

// ---------------------------------------------------------------------------
// Undo and redo, the Timeline tab, the waveform, play that does not block,
// and silent cues.

namespace {

class EditorExtras : public EditorWindow {
protected:
  std::vector<uint8_t> LevelNow(Game game) const { return WriteLevelBytes(program->Doc.Level(), game); }

  // A cue level of game whose busy animation edit changes (given the level
  // and that animation's collected commands), written as name.
  std::string EditedLevel(const std::string& name, Game game, const std::function<void(TR2_Nivel&, EditorState&)>& edit) {
    TR2_Nivel level;
    ReadLevelBytes(CueLevelBytes(static_cast<int>(game)), game, level);
    EditorState s;
    s.CurrentAnimation = kBusyAnimation;
    CollectSoundCommands(level, s);
    edit(level, s);
    const std::string path = dir.File(name);
    WriteBytes(path, WriteLevelBytes(level, game));
    return path;
  }

  std::vector<std::string> MarkerTexts() const {
    std::vector<std::string> texts;
    for (const TimelineMarker& m : w->Timeline->Markers()) texts.push_back(m.Text.toStdString());
    return texts;
  }
};

TEST_F(EditorExtras, EachEditUndoesAndRedoesToTheExactBytesAndLists) {
  struct Case {
    const char* Undo;  // the Undo item's caption after the edit
    std::function<void(PrincipalFrm*)> Edit;
  };
  const Case cases[] = {
      {"&Undo Add Sound # 7 Frame: 4 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListBox1->setCurrentRow(3);
         w->Edit1->setText("4");
         w->Button1->click();
       }},
      {"&Undo Replace Sound # 0 Frame: 3 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListSoundAnim->setCurrentRow(1);
         w->ListBox1->setCurrentRow(0);
         w->Button2->click();
       }},
      {"&Undo Update Sound # 5 Frame: 9 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListSoundAnim->setCurrentRow(0);
         w->CheckBox2->setChecked(true);
         w->Edit1->setText("9");
         w->Button6->click();
       }},
      {"&Undo Delete Sound # 5 Frame: 0 (Lara pistol animations, Animation #3)",
       [](PrincipalFrm* w) {
         w->ListSoundAnim->setCurrentRow(2);
         w->Button3->click();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Undo);
    Open(Level("undo.tr2", 2));
    ChooseBusyAnimation();
    const std::vector<uint8_t> before = LevelNow(Game::TR2);
    const std::vector<std::string> rowsBefore = Rows(w->ListSoundAnim);
    EXPECT_FALSE(w->Undo1->isEnabled());

    c.Edit(w);
    const std::vector<uint8_t> after = LevelNow(Game::TR2);
    const std::vector<std::string> rowsAfter = Rows(w->ListSoundAnim);
    ASSERT_NE(after, before);
    EXPECT_TRUE(program->Doc.Unsaved());
    EXPECT_EQ(w->Undo1->text().toStdString(), c.Undo);

    w->Undo1->trigger();
    EXPECT_EQ(LevelNow(Game::TR2), before);
    EXPECT_EQ(Rows(w->ListSoundAnim), rowsBefore);
    EXPECT_EQ(MarkerTexts(), rowsBefore);
    EXPECT_FALSE(program->Doc.Unsaved()) << "undone back to the file as opened";
    EXPECT_FALSE(w->Undo1->isEnabled());

    w->Redo1->trigger();
    EXPECT_EQ(LevelNow(Game::TR2), after);
    EXPECT_EQ(Rows(w->ListSoundAnim), rowsAfter);
    EXPECT_TRUE(program->Doc.Unsaved());
    EXPECT_TRUE(prompts.Boxes.empty());
    if (program->Doc.Unsaved()) prompts.Answers.push_back(Answer::No);
  }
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

TEST_F(EditorExtras, TimelineMarkersAreTheCommandRowsOfEveryAnimation) {
  Open(Level("markers.tr2", 2));
  int animations = 0;
  for (int m = 0; m < w->ListMoveables->count(); ++m) {
    ChooseMoveable(m);
    if (!w->ListAnim->isEnabled()) continue;
    for (int a = 0; a < w->ListAnim->count(); ++a) {
      w->ListAnim->setCurrentRow(a);
      ++animations;
      ASSERT_EQ(MarkerTexts(), Rows(w->ListSoundAnim)) << "moveable " << m << " animation " << a + 1;
      EXPECT_EQ(w->Timeline->Frames(), program->Editor.FramesInAnimation);
    }
  }
  EXPECT_EQ(animations, kCueLevelAnimations - 0) << "every animation of every moveable";

  // The busy animation: land, no flag, water and both-flag cues; the one
  // stored before the animation's start shows at frame 0, outside.
  ChooseBusyAnimation();
  const std::vector<TimelineMarker>& m = w->Timeline->Markers();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].Where, Condition::Land);
  EXPECT_EQ(m[1].Where, Condition::Both);
  EXPECT_EQ(m[2].Where, Condition::Water);
  EXPECT_EQ(m[2].Frame, 0);
  EXPECT_EQ(m[3].Where, Condition::Water);
  // Animation 1 of Lara holds one jump command: a tick, not a cue.
  ChooseMoveable(0);
  w->ListAnim->setCurrentRow(0);
  EXPECT_TRUE(w->Timeline->Markers().empty());
  ASSERT_EQ(w->Timeline->Ticks().size(), 1u);
  EXPECT_EQ(w->Timeline->Ticks()[0].Opcode, 2);

  // Clicking a marker picks the same row of the command list.
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  QTest::mouseClick(w->Timeline, Qt::LeftButton, {}, w->Timeline->MarkerPoint(1));
  EXPECT_EQ(SelectedRow(w->ListSoundAnim), 1);
  EXPECT_EQ(w->Edit1->text().toStdString(), "3");
}

TEST_F(EditorExtras, DraggingAMarkerUpdatesItsFrameAndUndoes) {
  Open(Level("drag.tr2", 2));
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  const std::vector<uint8_t> before = LevelNow(Game::TR2);
  TimelineView* t = w->Timeline;
  const QPoint from = t->MarkerPoint(1);  // sound 7 at frame 3
  const QPoint to(t->XOfFrame(8), from.y());
  QTest::mousePress(t, Qt::LeftButton, {}, from);
  QTest::mouseMove(t, QPoint((from.x() + to.x()) / 2, from.y()));
  QTest::mouseMove(t, to);
  QTest::mouseRelease(t, Qt::LeftButton, {}, to);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 8");
  EXPECT_EQ(w->Timeline->Markers()[1].Frame, 8);
  EXPECT_EQ(SelectedRow(w->ListSoundAnim), 1);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Update Sound # 7 Frame: 8 (Lara pistol animations, Animation #3)");
  // The keyboard moves the picked cue by a frame.
  QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 9");
  // A run of Shift+arrow moves is one step to undo.
  QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 10");
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Update Sound # 7 Frame: 10 (Lara pistol animations, Animation #3)");
  w->Undo1->trigger();
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 8");
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), before);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 3");
}

TEST_F(EditorExtras, WaveformHoldsEveryValueOfTheSound) {
  std::vector<uint8_t> pcm(300);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 7);
  const std::string path = dir.File("wave.phd");
  WriteBytes(path, CueLevelBytes(1, 0, pcm));
  Open(path);
  w->ListBox1->setCurrentRow(2);  // sound 5: one sample
  EXPECT_EQ(w->Timeline->WaveValueCount(), pcm.size());
  EXPECT_EQ(w->Timeline->WaveCaption().toStdString(), "Sound #5: Lara: climbing up \u00B7 1 sample \u00B7 0.01 s");
  EXPECT_EQ(w->SoundInfo->text(), w->Timeline->WaveCaption());  // the line under the level sound list

  // TR2 without a bank says what is missing.
  Open(Level("nobank.tr2", 2));
  w->ListBox1->setCurrentRow(2);
  EXPECT_EQ(w->Timeline->WaveValueCount(), 0u);
  EXPECT_EQ(w->Timeline->WaveCaption().toStdString(), "Sound #5: Lara: climbing up \u00B7 open a SFX file to see it");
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
  EXPECT_EQ(w->StatusLine->text().toStdString(), "TR3  \u00B7  silent.tr2  \u00B7  5 cues  \u00B7  1 without a sound  \u00B7  2 problems");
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
            "TR3  \u00B7  silent.tr2  \u00B7  4 cues  \u00B7  0 without a sound  \u00B7  1 problem  \u00B7  unsaved changes");
}

}  // namespace

namespace {

// An animation too long for the view scrolls its ruler; a picked cue is
// brought into sight, and frames and places agree wherever the ruler stands.
TEST_F(EditorExtras, LongAnimationsScrollToThePickedCue) {
  const std::string path = EditedLevel("long.tr2", Game::TR2, [](TR2_Nivel& level, EditorState& s) {
    level.Animations[kBusyAnimation].FrameEnd = static_cast<uint16_t>(10 * kBusyAnimation + 199);
    ASSERT_TRUE(AddSoundCommand(level, s, 7, 10 * kBusyAnimation + 189));  // frame 190
  });
  Open(path);
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  TimelineView* t = w->Timeline;
  ASSERT_EQ(t->Frames(), 200);
  auto* scroll = t->findChild<QScrollBar*>("TimelineScroll");
  ASSERT_TRUE(scroll);
  // At first the whole animation fits, every cue in sight.
  EXPECT_TRUE(t->Fitted());
  EXPECT_FALSE(scroll->isVisible());
  for (const TimelineMarker& m : t->Markers()) EXPECT_TRUE(t->rect().contains(t->MarkerPoint(m.Row))) << m.Row;

  // Ctrl+wheel zooms about the frame under the pointer.
  const int x40 = t->XOfFrame(40);
  for (int i = 0; i < 6; ++i) {
    QWheelEvent wheel(QPointF(x40, 60), t->mapToGlobal(QPointF(x40, 60)), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(t, &wheel);
  }
  EXPECT_FALSE(t->Fitted());
  EXPECT_NEAR(t->XOfFrame(40), x40, t->FrameSpacing());
  EXPECT_GT(t->FrameSpacing(), 7.0);
  scroll->setValue(0);
  EXPECT_TRUE(scroll->isVisible());
  EXPECT_GT(t->MarkerPoint(4).x(), t->width()) << "frame 190 lies beyond the zoomed view";

  w->ListSoundAnim->setCurrentRow(4);
  EXPECT_GT(scroll->value(), 0);
  const QPoint at = t->MarkerPoint(4);
  EXPECT_GE(at.x(), 0);
  EXPECT_LT(at.x(), t->width());
  for (int f = 1; f <= 200; ++f) ASSERT_EQ(t->FrameAtX(t->XOfFrame(f)), f);

  // Dragging while scrolled moves the cue by what the ruler shows.
  QTest::mousePress(t, Qt::LeftButton, {}, at);
  QTest::mouseMove(t, QPoint(t->XOfFrame(185), at.y()));
  QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(t->XOfFrame(185), at.y()));
  EXPECT_EQ(Rows(w->ListSoundAnim)[4], "Sound # 7 Frame: 185");

  // The edit keeps the zoom; "Fit the animation" shows the whole of it again.
  EXPECT_FALSE(t->Fitted());
  t->findChild<QToolButton*>("Fit the animation")->click();
  EXPECT_TRUE(t->Fitted());
  EXPECT_FALSE(scroll->isVisible());
  QTest::keyClick(t, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_FALSE(t->Fitted());
  QTest::keyClick(t, Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(t->Fitted());
}

// Cues at one frame, and at frames too close for their markers at this
// zoom, stand in lanes: each is drawn where no other covers it, with its
// sound number. At the window's smallest size the lanes scroll: each cue
// picked in the command list is brought into the lanes' view, and a press
// on it there picks it back.
TEST_F(EditorExtras, CrowdedFramesShowEveryCue) {
  const std::string path = EditedLevel("crowded.tr2", Game::TR2, [](TR2_Nivel& level, EditorState& s) {
    level.Animations[kBusyAnimation].FrameEnd = static_cast<uint16_t>(10 * kBusyAnimation + 208);  // 209 frames
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(AddSoundCommand(level, s, static_cast<int16_t>(5 + i % 4), 10 * kBusyAnimation + 99));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(AddSoundCommand(level, s, 5, static_cast<int16_t>(10 * kBusyAnimation + 120 + i)));
  });
  Open(path);
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  TimelineView* t = w->Timeline;
  const QSize smallest = w->size();
  for (const int taller : {800, 0}) {
    SCOPED_TRACE(taller);
    w->resize(smallest + QSize(0, taller));
    ASSERT_EQ(t->Frames(), 209);
    ASSERT_EQ(t->Markers().size(), 27u);
    EXPECT_TRUE(t->Fitted());
    EXPECT_GE(t->LaneCount(), 20);
    EXPECT_EQ(t->findChild<QScrollBar*>("TimelineLaneScroll")->isVisible(), taller == 0);
    std::vector<QPoint> points;
    for (const TimelineMarker& m : t->Markers()) {
      w->ListSoundAnim->setCurrentRow(m.Row == 0 ? 1 : 0);
      w->ListSoundAnim->setCurrentRow(m.Row);
      const QPoint c = t->MarkerPoint(m.Row);
      EXPECT_TRUE(t->MarkerShown(m.Row)) << m.Row;
      EXPECT_TRUE(t->rect().contains(c)) << m.Row;
      if (taller > 0) {
        for (const QPoint& other : points)
          EXPECT_TRUE(std::abs(c.x() - other.x()) >= 12 || std::abs(c.y() - other.y()) >= 12) << "row " << m.Row << " is covered";
        points.push_back(c);
      }
      EXPECT_EQ(m.Sound, program->Editor.SoundCommands[static_cast<size_t>(m.Row)].SoundID);
      // A press on the marker picks its cue, not one that covers it.
      w->ListSoundAnim->clearSelection();
      QTest::mouseClick(t, Qt::LeftButton, {}, c);
      EXPECT_EQ(SelectedRow(w->ListSoundAnim), m.Row);
    }
  }
}

}  // namespace

namespace {

TEST_F(EditorExtras, DoubleClickOnAMarkerPlaysItsSound) {
  std::vector<std::vector<uint8_t>> played;
  SetWaveSink([&](std::span<const uint8_t> image) { played.emplace_back(image.begin(), image.end()); });
  Open(Level("double.phd", 1));
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  QTest::mouseDClick(w->Timeline, Qt::LeftButton, {}, w->Timeline->MarkerPoint(0));  // sound 5
  EXPECT_EQ(played.size(), 1u);
  EXPECT_EQ(w->Timeline->SelectedRow(), 0);
  EXPECT_EQ(SelectedRow(w->ListSoundAnim), 0);
  QTest::keyClick(w->Timeline, Qt::Key_Return);  // the picked cue, again
  SetWaveSink({});
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], WaveImage({1, 2, 3, 4}));
  EXPECT_TRUE(prompts.Boxes.empty());
}

}  // namespace

namespace {

// Ctrl+Tab turns the tabs from the animation list, which stands outside the
// tab strip, and Tab then reaches the ruler, which ends inside its page.
// A tab turned (clicked, or Ctrl+Tab) while a control of the first tab has
// the keyboard keeps the sound in hand: the keyboard goes to the new tab's
// first control, not through the level sound list, which would pick its
// first row.
TEST_F(EditorExtras, TurningATabKeepsTheSoundInHand) {
  Open(Level("turn.tr2", 2));
  ChooseBusyAnimation();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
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

TEST_F(EditorExtras, KeyboardReachesTheTimeline) {
  Open(Level("keys.tr2", 2));
  ChooseBusyAnimation();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // On the first tab, Tab walks from the moveable to its animations, their
  // cues, the cue's fields and the edits.
  w->ListMoveables->setFocus();
  std::vector<std::string> walked;
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  // (Tab into the cues picks the first, so the buttons that act on a cue are
  // reached; Add and Replace, which need a level sound, are off and skipped)
  EXPECT_EQ(walked, (std::vector<std::string>{"ListAnim", "ListSoundAnim", "Edit1", "CheckBox1", "CheckBox2", "Button6",
                                              "Button5", "Button3"}));
  // The arrow keys pick an animation, whose cues are then listed.
  w->ListAnim->setFocus();
  const int from = w->ListAnim->currentRow();
  QTest::keyClick(w->ListAnim, Qt::Key_Up);
  EXPECT_EQ(w->ListAnim->currentRow(), from - 1);
  EXPECT_EQ(w->ListSoundAnim->count(), static_cast<int>(ListCues(program->Doc.Level(), 1, from).size()));  // numbered from 1

  w->ListAnim->setFocus();
  QTest::keyClick(w->ListAnim, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(w->TabControl1->currentIndex(), 1);
  QTest::keyClick(w->ListAnim, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w->Timeline);
  EXPECT_LE(w->Timeline->geometry().bottom(), w->TimelinePage->height());
  QTest::keyClick(w->ListAnim, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w->TabControl1->currentIndex(), 0);
}

}  // namespace

namespace {

void Activate(QTreeWidget* table, int row) {
  table->setCurrentItem(table->topLevelItem(row));
  emit table->itemActivated(table->topLevelItem(row), 0);
}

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
  w->TabControl1->setCurrentIndex(2);
  Activate(w->Review->ListUses, 1);
  EXPECT_EQ(w->TabControl1->currentIndex(), 0);
  EXPECT_EQ(w->ListMoveables->currentIndex(), 1);
  EXPECT_EQ(w->ListAnim->currentRow(), 2);
  EXPECT_EQ(w->ListSoundAnim->currentRow(), 3);
  EXPECT_EQ(w->Edit1->text().toStdString(), "2");

  // The problems, as lint reports them; the status line counts them.
  EXPECT_EQ(Rows(w->Review->ListProblems),
            (std::vector<std::vector<std::string>>{
                {"Lara pistol animations", "Animation #3", "3", "frame 0 lies outside the animation's 10 frames"},
                {"Lara pistol animations", "Animation #3", "5", "sound 9 is not defined by the level (silent in game)"}}));
  EXPECT_NE(w->StatusLine->text().toStdString().find("2 problems"), std::string::npos);
  ChooseMoveable(0);
  Activate(w->Review->ListProblems, 1);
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
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), 1);
  EXPECT_NE(w->StatusLine->text().toStdString().find("1 problem"), std::string::npos);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Retarget Sound # 9 to Sound # 7");
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), 2);
  w->Redo1->trigger();
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), 1);
}


// The Sounds tab: the level's sounds as the game reads them; a setting
// edited in place is one undo step; a sound brought from another level
// makes its silent cue play and empties the Problems list; a WAV file
// imported; the unused sounds removed as ticked. Each undoes to the bytes.
TEST_F(EditorExtras, SoundsTabSeesAndEditsTheSoundTable) {
  const std::string path = EditedLevel("sounds.phd", Game::TR1, [](TR2_Nivel& level, EditorState& s) {
    ASSERT_TRUE(AddSoundCommand(level, s, 3, 10 * kBusyAnimation + 5));  // undefined: silent
  });
  const std::string other = dir.File("other.phd");
  WriteBytes(other, CueLevelBytes(1, 0, {9, 8, 7, 6, 5}));
  Open(path);
  const std::vector<uint8_t> opened = LevelNow(Game::TR1);
  w->TabControl1->setCurrentWidget(w->SoundsPage);
  SoundsView* v = w->SoundsPage;
  EXPECT_EQ(Rows(v->ListSounds).size(), 4u);
  EXPECT_EQ(Rows(v->ListSounds)[2][0], "5");
  EXPECT_EQ(Rows(v->ListSounds)[2][2], "2");  // the cues that play it
  EXPECT_TRUE(v->ListSounds->isColumnHidden(8));  // TR3's range
  EXPECT_FALSE(v->SettingsBox->isEnabled());
  const int problems = w->Review->ListProblems->topLevelItemCount();
  // The sound in hand (one the level lacks, typed) stays in hand when the
  // tab's list gets the keyboard: nothing is picked by the focus alone.
  program->Picked.ChooseSound(3);
  EXPECT_EQ(w->SoundInfo->text().toStdString(), "Sound #3: Lara: slipping \u00B7 not defined in this level (silent)");
  w->activateWindow();
  v->ListSounds->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(program->Picked.Sound(), std::optional<int16_t>(3));
  EXPECT_TRUE(v->ListSounds->selectedItems().isEmpty());

  // A setting edited in place: one step, undone to the bytes.
  v->ListSounds->setCurrentItem(v->ListSounds->topLevelItem(3));  // sound 7
  EXPECT_EQ(program->Picked.Sound(), std::optional<int16_t>(7));
  EXPECT_EQ(w->ListBox1->currentRow(), 3);  // the level sound list follows
  ASSERT_TRUE(v->SettingsBox->isEnabled());
  EXPECT_NE(v->SharedNote->text().toStdString().find("#1 shares"), std::string::npos);
  // Typed as a user types it, and applied with Enter; Ctrl+Z then reaches
  // the level's history, the field having nothing typed of its own.
  auto type = [&](QSpinBox* field, const char* text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  };
  const std::string undoBefore = w->Undo1->text().toStdString();
  type(v->VolumeField, "1200");
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Sound # 7 volume 1200");
  QTest::keyClick(v->VolumeField, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Undo1->text().toStdString(), undoBefore) << "the volume edit undone";
  EXPECT_EQ(v->VolumeField->value(), SettingsOf(program->Doc.Level().SoundDetails[1], Game::TR1).Volume);
  QTest::keyClick(v->VolumeField, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Sound # 7 volume 1200");
  // A value past the game's field is refused with its bounds, not cut to
  // fit as it is typed: nothing is committed.
  const std::vector<uint8_t> at1200 = LevelNow(Game::TR1);
  const size_t boxesBefore = prompts.Boxes.size();
  type(v->VolumeField, "99999");
  ASSERT_EQ(prompts.Boxes.size(), boxesBefore + 1);
  EXPECT_NE(prompts.Boxes.back().Text.find("volume 99999 is outside what the field holds (0 to 32767)"), std::string::npos)
      << prompts.Boxes.back().Text;
  EXPECT_EQ(LevelNow(Game::TR1), at1200);
  EXPECT_EQ(v->VolumeField->value(), 1200);
  EXPECT_EQ(Rows(v->ListSounds)[3][6], "1200");
  v->RandomPitchBox->setChecked(true);
  w->Undo1->trigger();
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR1), opened);
  // A value past what the game reads (the fixture's) is shown as stored.
  EXPECT_EQ(v->VolumeField->value(), SettingsOf(program->Doc.Level().SoundDetails[1], Game::TR1).Volume);

  // Sound 5 of the other level, as sound 3 here. The timeline marks the
  // cue of sound 3 silent until then.
  ChooseBusyAnimation();
  auto silentMarks = [&] {
    int silent = 0;
    for (const TimelineMarker& m : w->Timeline->Markers()) silent += m.Silent;
    return silent;
  };
  EXPECT_EQ(silentMarks(), 1);
  prompts.Files.push_back(other);
  std::string note, told;
  int followed = -1, typedKept = -1;
  prompts.Forms.push_back([&](QDialog& d) {
    auto* sound = d.findChild<QComboBox*>("Sound");
    sound->setCurrentIndex(sound->findData(5));
    auto* as = d.findChild<QSpinBox*>("As");
    followed = as->value();  // the ID follows the sound chosen...
    as->setValue(7);
    sound->setCurrentIndex(0);
    sound->setCurrentIndex(sound->findData(5));
    typedKept = as->value();  // ...until the user sets one
    told = d.findChild<QLabel*>("Told")->text().toStdString();
    EXPECT_FALSE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    as->setValue(3);
    note = d.findChild<QLabel*>("Note")->text().toStdString();
    return true;
  });
  v->AddFromLevelButton->click();
  EXPECT_EQ(prompts.FormsShown.back(), "Add Sound From Level");
  EXPECT_EQ(followed, 5);
  EXPECT_EQ(typedKept, 7);
  EXPECT_EQ(told, "Sound #7: Lara: holstering guns is defined in this level: tick Replace to redefine it, or choose another ID.");
  EXPECT_EQ(note, "Its 1 sample (49 bytes) will be appended to this level's samples.");
  EXPECT_EQ(w->statusBar()->currentMessage().toStdString(), "Sound #3 defined from other.phd: 1 sample, 49 bytes appended");
  EXPECT_TRUE(SoundDefined(program->Doc.Level(), Game::TR1, 3));
  EXPECT_EQ(Rows(v->ListSounds).size(), 5u);
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), problems - 1);
  EXPECT_NE(w->StatusLine->text().toStdString().find("0 without a sound"), std::string::npos);
  EXPECT_EQ(Rows(w->ListBox1)[2], "Sound #3");
  EXPECT_EQ(silentMarks(), 0);
  // It plays from the level before the save, as it plays in its own.
  TR2_Nivel source;
  ReadLevelBytes(ReadBytes(other), Game::TR1, source);
  const auto here = ReadSoundSamples(SourcesOf(*program), 3);
  const auto there = ReadSoundSamples({source, 1, other, "", SfxIndex{}}, 5);
  ASSERT_TRUE(here && there);
  EXPECT_EQ((*here)[0].Image, (*there)[0].Image);
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR1), opened);
  EXPECT_EQ(w->Review->ListProblems->topLevelItemCount(), problems);
  EXPECT_EQ(silentMarks(), 1);
  w->Redo1->trigger();
  w->Guardar_TR->trigger();
  EXPECT_FALSE(program->Doc.Unsaved());
  const auto saved = ReadSoundSamples(SourcesOf(*program), 3);  // from the file now
  EXPECT_EQ((*saved)[0].Image, (*there)[0].Image);

  // A WAV file as sound 4; a stereo one is refused, saying what it is.
  const std::string wav = dir.File("in.wav");
  WriteBytes(wav, WaveImage({1, 2, 3}, 11025));
  prompts.Files.push_back(wav);
  program->Picked.ChooseSound(std::nullopt);  // no sound in hand: the lowest ID the level lacks is offered
  int offeredId = -1;
  prompts.Forms.push_back([&](QDialog& d) {
    offeredId = d.findChild<QSpinBox*>("As")->value();
    d.findChild<QSpinBox*>("As")->setValue(4);
    d.findChild<QSpinBox*>("Volume")->setValue(900);
    return true;
  });
  v->ImportWavButton->click();
  EXPECT_EQ(offeredId, 2);
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR1, 4));
  EXPECT_EQ((*ReadSoundSamples(SourcesOf(*program), 4))[0].Image, WaveImage({1, 2, 3}, 11025));
  std::vector<uint8_t> stereo = WaveImage({1, 2, 3, 4}, 11025);
  stereo[22] = 2;
  WriteBytes(wav, stereo);
  prompts.Files.push_back(wav);
  const size_t boxes = prompts.Boxes.size();
  v->ImportWavButton->click();
  ASSERT_EQ(prompts.Boxes.size(), boxes + 1);
  EXPECT_NE(prompts.Boxes.back().Text.find("PCM, 2 channels, 8 bits, 11025 Hz"), std::string::npos) << prompts.Boxes.back().Text;

  // The unused sounds: 0, 1 and 4 (nothing plays them); only the ticked go.
  const std::vector<uint8_t> before = LevelNow(Game::TR1);
  std::vector<std::string> offered;
  prompts.Forms.push_back([&](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("Unused");
    for (int i = 0; i < list->count(); ++i) offered.push_back(list->item(i)->text().toStdString());
    EXPECT_FALSE(d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    list->item(2)->setCheckState(Qt::Checked);
    return true;
  });
  v->RemoveUnusedButton->click();
  EXPECT_EQ(offered, (std::vector<std::string>{"Sound #0: Lara: footstep · 1 sample", "Sound #1: Lara: climbing grunt · 1 sample",
                                               "Sound #4: Lara: landing · 1 sample"}));
  EXPECT_FALSE(SoundDefined(program->Doc.Level(), Game::TR1, 4));
  EXPECT_TRUE(SoundDefined(program->Doc.Level(), Game::TR1, 0));
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Remove 1 Unused Sound");
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR1), before);

  // TR2 and TR3 levels keep no samples: a WAV goes into sound data
  // embedded for TRX, only once Embed is ticked; the Source column tells it.
  prompts.Answers.push_back(Answer::No);
  Open(Level("two.tr2", 2));
  EXPECT_TRUE(v->ImportWavButton->isEnabled());
  EXPECT_NE(v->ImportWavButton->toolTip().toStdString().find("embedded for TRX"), std::string::npos);
  EXPECT_TRUE(v->AddFromLevelButton->isEnabled());
  WriteBytes(wav, WaveImage({1, 2, 3}, 22050));
  bool okWaited = false;
  prompts.Files.push_back(wav);
  prompts.Forms.push_back([&](QDialog& d) {
    auto* embed = d.findChild<QCheckBox*>("Embed");
    auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    if (!embed || !embed->isChecked()) return false;
    embed->setChecked(false);
    okWaited = !ok->isEnabled();
    embed->setChecked(true);
    d.findChild<QSpinBox*>("As")->setValue(600);
    return ok->isEnabled();
  });
  v->ImportWavButton->click();
  EXPECT_TRUE(okWaited);
  ASSERT_TRUE(program->Doc.Level().Embedded);
  EXPECT_EQ(program->Doc.Level().Embedded->Name(), "TRXJ version 6");
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR2, 600));
  EXPECT_EQ((*ReadSoundSamples(SourcesOf(*program), 600))[0].Image, WaveImage({1, 2, 3}, 22050)) << "played with no MAIN.SFX";
  const QTreeWidgetItem* last = v->ListSounds->topLevelItem(v->ListSounds->topLevelItemCount() - 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->text(0).toStdString(), "600");
  EXPECT_EQ(last->text(12).toStdString(), "embedded");
  EXPECT_FALSE(v->ListSounds->isColumnHidden(12));
  w->Undo1->trigger();
  EXPECT_FALSE(program->Doc.Level().Embedded) << "undo takes the new data away";

  // An embedded sound of another level comes with its WAV image, once
  // Embed is ticked; the classic rows leave Range and Pitch empty.
  TR2_Nivel donor;
  ReadLevelBytes(ReadBytes(Level("donor.tr2", 2)), Game::TR2, donor);
  donor.Trailing = Block(TrailerBytes(2, {.Sounds = {{.Id = 450, .Waves = {WaveImage({7, 7, 7}, 11025)}}}}));
  const std::string donorPath = dir.File("embedded-donor.tr2");
  WriteBytes(donorPath, WriteLevelBytes(donor, Game::TR2));
  prompts.Files.push_back(donorPath);
  bool waited = false;
  prompts.Forms.push_back([&](QDialog& d) {
    auto* sound = d.findChild<QComboBox*>("Sound");
    sound->setCurrentIndex(sound->findData(450));
    auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    auto* embed = d.findChild<QCheckBox*>("Embed");
    if (!embed) return false;
    waited = !ok->isEnabled();
    embed->setChecked(true);
    return ok->isEnabled();
  });
  v->AddFromLevelButton->click();
  EXPECT_TRUE(waited) << "OK waits for Embed";
  ASSERT_TRUE(SoundDefined(program->Doc.Level(), Game::TR2, 450));
  EXPECT_EQ((*ReadSoundSamples(SourcesOf(*program), 450))[0].Image, WaveImage({7, 7, 7}, 11025));
  const QTreeWidgetItem* classic = v->ListSounds->topLevelItem(0);
  ASSERT_TRUE(classic);
  EXPECT_EQ(classic->text(8).toStdString(), "") << "no range in a classic TR2 record";
}

}  // namespace

namespace {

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

// Copy and paste of cues: from one level's animation to another level's, as
// the tool's listing on the clipboard; the paste asks what it must, and is
// one step to undo.
TEST_F(EditorExtras, CuesCopiedFromOneLevelPasteIntoAnother) {
  Open(Level("from.tr2", 2));
  ChooseBusyAnimation();
  w->ListSoundAnim->setCurrentRow(2);  // the cue one frame before the start
  w->Button3->click();
  w->ListSoundAnim->clearSelection();
  w->CopyCues1->trigger();
  const std::string copied = QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(copied, CueListingText(ListCues(program->Doc.Level(), 1, 3), &program->SoundNameBook, Game::TR2));
  EXPECT_EQ(ListedGame(copied), 2);
  EXPECT_EQ(ParseCuesToPaste(copied, Game::TR2).size(), 3u);
  prompts.Answers.push_back(Answer::No);  // the first level's edit is not saved

  const std::string to = Level("to.tr2", 2);
  Open(to);
  const std::vector<uint8_t> opened = LevelNow(Game::TR2);
  ChooseBusyAnimation();
  const std::vector<std::string> own = Rows(w->ListSoundAnim);
  ASSERT_EQ(own.size(), 4u);
  const std::vector<std::string> pasted{"Sound # 5 Frame: 1", "Sound # 7 Frame: 3", "Sound # 7 Frame: 2"};

  // Added after the animation's own cues, or in their place; Cancel leaves it.
  struct Case {
    Answer Choice;
    std::vector<std::string> Expected;
  };
  std::vector<std::string> after = own;
  after.insert(after.end(), pasted.begin(), pasted.end());
  for (const Case& c : {Case{Answer::Cancel, own}, Case{Answer::Yes, after}, Case{Answer::No, pasted}}) {
    prompts.Answers.push_back(c.Choice);
    w->PasteCues1->trigger();
    EXPECT_EQ(Rows(w->ListSoundAnim), c.Expected);
    if (c.Choice != Answer::Cancel) w->Undo1->trigger();
    EXPECT_EQ(LevelNow(Game::TR2), opened);
  }
  EXPECT_EQ(prompts.Questions.back(),
            "Add the 3 cues after the 4 cues of Lara pistol animations, Animation #3?\n\n"
            "Yes adds them after its own; No puts them in place of its own.");
  EXPECT_TRUE(prompts.Boxes.empty());

  // A sound this level lacks, or a frame past the end, is told first.
  QApplication::clipboard()->setText(
      R"([{"moveable": 0, "animation": 1, "frame": 12, "sound": 9, "condition": "land"}])");
  prompts.Answers.push_back(Answer::Cancel);
  w->PasteCues1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  EXPECT_NE(prompts.Questions.back().find("does not define Sound #9"), std::string::npos);
  prompts.Answers.insert(prompts.Answers.end(), {Answer::Yes, Answer::Yes});  // silent, then add after
  w->PasteCues1->trigger();
  EXPECT_NE(prompts.Questions.back().find("Frame 12 of the pasted cues lies past the animation's last frame (10)"),
            std::string::npos);
  EXPECT_EQ(Rows(w->ListSoundAnim).back(), "Sound # 9 Frame: 12");

  // Cues of a TR1 level: the same IDs are other sounds in TR2, told with
  // the sound each ID is in either game before anything changes.
  w->Undo1->trigger();
  QApplication::clipboard()->setText(
      R"([{"moveable": 0, "animation": 1, "frame": 2, "sound": 44, "condition": "land", "game": "TR1"}])");
  prompts.Answers.push_back(Answer::Cancel);
  w->PasteCues1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  EXPECT_NE(prompts.Questions.back().find("These cues were listed from a TR1 level; this level is TR2"), std::string::npos);
  EXPECT_NE(prompts.Questions.back().find("Sound #44: in TR1 Lara: magnum shot, in TR2 Lara: uzi stop"), std::string::npos)
      << prompts.Questions.back();

  // Text that is no listing changes nothing and says why.
  QApplication::clipboard()->setText("hello");
  w->PasteCues1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), opened);
  ASSERT_FALSE(prompts.Boxes.empty());
  EXPECT_EQ(prompts.Boxes.back().Text, "The clipboard holds no cue listing (the text is not JSON at line 1, column 1).");
}

}  // namespace

namespace {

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

// The preview follows the picked cue and the ruler; Play animation reaches
// each frame in order and plays the cues there that fit Land or Water; Stop
// and hiding the window stop it.
TEST_F(EditorExtras, PreviewFollowsTheCuesAndPlaysThemInTime) {
  std::vector<int> playedAt;
  SetWaveSink([&](std::span<const uint8_t>) { playedAt.push_back(w->Preview->Frame()); });
  // Sound 7 plays the sample sound 5 plays.
  Open(EditedLevel("preview.phd", Game::TR1, [](TR2_Nivel& l, EditorState&) { l.SoundMapTR1[7] = l.SoundMapTR1[5]; }));
  ChooseBusyAnimation();
  w->PreviewAction->trigger();
  ASSERT_TRUE(w->Preview->isVisible());
  EXPECT_EQ(w->Preview->FrameCount(), 10);
  // The fixture's frames hold no keyframes: the preview says why, and the
  // cues still play in time.
  EXPECT_FALSE(w->Preview->ShownPose());
  EXPECT_EQ(w->Preview->Problem().toStdString(), "This animation cannot be shown: its frame rate is 0");

  w->ListSoundAnim->setCurrentRow(1);  // sound 7 at frame 3
  EXPECT_EQ(w->Preview->Frame(), 3);
  EXPECT_EQ(w->Timeline->Playhead(), 3);
  EXPECT_EQ(w->Preview->FrameLabel->text().toStdString(), "Frame 3 of 10");
  QTest::keyClick(w->Preview, Qt::Key_Right);
  EXPECT_EQ(w->Preview->Frame(), 4);
  w->TabControl1->setCurrentIndex(1);
  QTest::mousePress(w->Timeline, Qt::LeftButton, {}, QPoint(w->Timeline->XOfFrame(7), 20));
  EXPECT_EQ(w->Preview->Frame(), 7);
  EXPECT_EQ(w->Timeline->Playhead(), 7);
  QTest::mouseRelease(w->Timeline, Qt::LeftButton, {}, QPoint(w->Timeline->XOfFrame(7), 20));

  struct Case {
    QRadioButton* Choice;
    std::vector<int> Frames;  // where cues play, from frame 1 round to frame 1 again
  };
  // Sound 5 on land at frame 1, sound 7 with both flags (water) at 2, sound 7
  // without a flag at 3; the cue before the animation's start never plays.
  for (const Case& c : {Case{w->Preview->LandChoice, {1, 3, 1}}, Case{w->Preview->WaterChoice, {2, 3}}}) {
    SCOPED_TRACE(c.Choice->text().toStdString());
    c.Choice->click();
    w->Preview->SetFrame(1);
    playedAt.clear();
    w->Preview->PlayButton->click();
    EXPECT_TRUE(w->Preview->Playing());
    EXPECT_EQ(w->Preview->PlayButton->text().toStdString(), "&Stop");
    w->Preview->AdvancePlayback(10);  // round to frame 1 again
    EXPECT_EQ(w->Preview->Frame(), 1);
    EXPECT_EQ(playedAt, c.Frames);
    w->Preview->PlayButton->click();
    EXPECT_FALSE(w->Preview->Playing());
    w->Preview->AdvancePlayback(3);
    EXPECT_EQ(playedAt, c.Frames);
  }
  // Hiding the window stops the playback at once and unticks View, Preview.
  w->Preview->PlayButton->click();
  w->Preview->close();
  EXPECT_FALSE(w->Preview->Playing());
  EXPECT_FALSE(w->PreviewAction->isChecked());
  SetWaveSink({});
  EXPECT_TRUE(prompts.Boxes.empty()) << BoxTexts()[0];
}

TEST_F(EditorExtras, PreviewPosesRealLara) {
  const std::string real = std::string(HALVESK_LEVELS_DIR) + "/tr1-test1.phd";
  if (!FileExists(real)) GTEST_SKIP() << "no " << real;
  const std::string path = dir.File("real.phd");
  WriteBytes(path, ReadFileBytes(real));
  Open(path);
  ChooseMoveable(0);
  w->ListAnim->setCurrentRow(0);
  w->PreviewAction->trigger();
  EXPECT_GT(w->Preview->FrameCount(), 1);
  ASSERT_TRUE(w->Preview->ShownPose());
  w->Preview->SetFrame(2);
  ASSERT_TRUE(w->Preview->ShownPose());
  EXPECT_EQ(w->Preview->ShownPose()->Meshes.size(), program->Doc.Level().Moveables[0].NumMeshes);
  // Something of Lara is drawn over the background.
  const RenderTarget& picture = w->Preview->Render(200, 300);
  EXPECT_GT(std::count_if(picture.Pixels.begin(), picture.Pixels.end(), [&](uint32_t p) { return p != picture.Pixels[0]; }), 1000);
}

}  // namespace

namespace {

std::vector<std::string> Column(const QTreeWidget* tree, int column) {
  std::vector<std::string> rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) rows.push_back(tree->topLevelItem(i)->text(column).toStdString());
  return rows;
}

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
