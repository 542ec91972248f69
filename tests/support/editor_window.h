// The main window started as the editor starts it, offscreen, with its
// dialogs answered from a script: the fixture the window's tests share,
// and the helpers that read its lists.
#pragma once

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

namespace halvesk::testing {


inline std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of(kSeparator) + 1); }

inline std::vector<std::string> Rows(const QListWidget* list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

inline std::vector<std::string> Rows(const QComboBox* combo) {
  std::vector<std::string> rows;
  for (int i = 0; i < combo->count(); ++i) rows.push_back(combo->itemText(i).toStdString());
  return rows;
}

inline std::vector<std::vector<std::string>> Rows(const QTreeWidget* table) {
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

  // A level of game opened as name, with its busy animation chosen.
  std::string OpenBusy(const std::string& name, int game) {
    const std::string path = Level(name, game);
    Open(path);
    ChooseBusyAnimation();
    return path;
  }

  // The same with an unsaved edit: the busy animation's first cue deleted.
  std::string OpenWithAnEdit(const std::string& name) {
    const std::string path = OpenBusy(name, 2);
    w->ListSoundAnim->setCurrentRow(0);
    w->Button3->click();
    return path;
  }

  // The same, the window active (the keyboard's tests).
  void OpenActive(const std::string& name) {
    OpenBusy(name, 2);
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  }

  // The WAV images the sound output is handed from now on.
  std::vector<std::vector<uint8_t>>& RecordPlayed() {
    SetWaveSink([this](std::span<const uint8_t> image) { played.emplace_back(image.begin(), image.end()); });
    return played;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const Box& b : prompts.Boxes) texts.push_back(b.Text);
    return texts;
  }

  TempDir dir;
  ScriptedPrompts prompts;
  std::vector<std::vector<uint8_t>> played;
  std::unique_ptr<Program> program;
  Windows windows;
  PrincipalFrm* w = nullptr;
};


// The window with a few more ways to make and read levels: the level as it
// stands, a cue level edited before it is opened, the timeline's markers.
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

inline void Activate(QTreeWidget* table, int row) {
  table->setCurrentItem(table->topLevelItem(row));
  emit table->itemActivated(table->topLevelItem(row), 0);
}

inline std::vector<std::string> Column(const QTreeWidget* tree, int column) {
  std::vector<std::string> rows;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) rows.push_back(tree->topLevelItem(i)->text(column).toStdString());
  return rows;
}

}  // namespace halvesk::testing

// The window's test files name the editor's and the support's names plainly.
using namespace halvesk;
using namespace halvesk::testing;
