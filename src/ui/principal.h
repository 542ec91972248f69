// The main window: the menus, the tabs, and the views placed on them at
// their 96-DPI coordinates (the form grows from there); the title, closing,
// and the wiring between the views and the preview window. Each view lives
// in a file of its own and follows the document and the selection; the
// window keeps no level data and refreshes no view by hand. The controls
// stay reachable here by their given names.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "ui/cue_commands.h"
#include "ui/cue_panel.h"
#include "ui/file_commands.h"
#include "ui/form_layout.h"
#include "ui/level_sounds_view.h"
#include "ui/list_rows.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/view_context.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace halvesk {

class About;
class AnimationList;
class CueCommands;
class CuePanel;
class DocumentSignal;
class FileCommands;
class FolderSignal;
class GameComparisonView;
class LevelsPanel;
class LevelSoundsView;
class MoveablePicker;
class PreviewWindow;
class SelectionSignal;
class ActionHandler;
class BankSignal;
class BankView;
class FolderSignal;
class SoundsView;
class TimelinePage;
class CommandsView;
class TimelineView;
class UsesAndProblemsView;
struct DocumentChange;

class PrincipalFrm : public QMainWindow,
                     public FileMenuControls,
                     public EditMenuControls,
                     public CuePanelControls,
                     public LevelSoundsControls {
  Q_OBJECT
public:
  PrincipalFrm(Program& program, Prompts& prompts, QWidget* parent = nullptr);
  ~PrincipalFrm() override;

  // The readme window that Help, "ReadMe" shows; set once at start-up.
  void SetReadmeWindow(About* about) { readme_ = about; }

  // Opens a level file as File, Open does after its dialog (also the files
  // named on the command line, read ahead: FileCommands::OpenLevel).
  void OpenLevel(const std::string& path, const std::function<LevelDocument::FileRead()>& read = {});
  void OpenSfx(const std::string& path);
  // Lists a game folder's levels in the Levels panel, which it shows.
  void ListGameFolder(const std::string& folder);
  // The game folder listed and the bank opened by the last run (empty when none).
  std::string LastGameFolder() const;
  std::string LastBank() const;
  // Offers the recoveries kept by earlier runs (of the level at levelPath
  // only, when given), each once a run: open, keep for later, or discard.
  // True when one was opened.
  bool OfferRecoveries(const std::string& levelPath = {});
  // Answers a request to end the program: unsaved edits to a recovery
  // file, the sound stopped, the windows closed, without a question.
  void EndAtOnce();
  // Writes the recovery file of unsaved edits now, asking nothing (the
  // desktop session is about to end).
  void KeepRecoveryNow();
  bool Ending() const;
  // Fits the window inside room (the screen's available area at start-up).
  void FitToScreen(const QRect& room);
  // The factor by which the window's 96-DPI layout was scaled so that every
  // caption fits the platform's font.
  double LayoutScale() const { return layout_.Factor(); }

  void FormCreate();
  void ReadMe1Click();
  void About1Click();

  // The controls, by their given names: the File menu's (file_commands) and
  // the Edit menu's (cue_commands) come with their bases, as do the cue
  // panel's (cue_panel: the command list, its fields, Add, Replace, Delete,
  // Update Changes and Play) and the level sounds' (level_sounds_view).
  QMenu* ViewMenu = nullptr;
  QAction* PreviewAction = nullptr;
  QAction* LevelsAction = nullptr;
  QMenu* Help1 = nullptr;
  QAction* ReadMe1 = nullptr;
  QAction* About1 = nullptr;
  QScrollArea* FormScroll = nullptr;
  QTabWidget* TabControl1 = nullptr;
  // The first tab: the moveable picker in its box and the cue panel's group.
  QGroupBox* GroupBox1 = nullptr;
  QComboBox* ListMoveables = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  // Beside the tabs: the animation list (animation_list) and the level
  // sounds (level_sounds_view).
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label2 = nullptr;
  QListWidget* ListAnim = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  // The Timeline tab (timeline_page), the Uses and Problems tab
  // (uses_problems_view), the preview window and the status line.
  QWidget* TimelinePage = nullptr;
  TimelineView* Timeline = nullptr;
  QGroupBox* TimelineMoveablesBox = nullptr;
  QComboBox* TimelineMoveables = nullptr;
  // The Commands tab (commands_view): every command of the animation.
  CommandsView* CommandsPage = nullptr;
  QComboBox* CommandsMoveables = nullptr;
  UsesAndProblemsView* Review = nullptr;
  QWidget* ReviewPage = nullptr;
  // The Sounds tab (sounds_view): the level's sound table.
  SoundsView* SoundsPage = nullptr;
  // The Bank tab (bank_view): the samples of the game's sound bank.
  BankView* BankPage = nullptr;
  PreviewWindow* Preview = nullptr;
  QLabel* StatusLine = nullptr;
  // The Levels panel (levels_panel) and the chosen moveable across the
  // folder's levels (game_comparison_view), docked beside the form.
  QDockWidget* LevelsDock = nullptr;
  LevelsPanel* Levels = nullptr;
  GameComparisonView* Comparison = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateMenus();
  void CreateControls();
  void CreateReviewPage();
  void CreateLevelsDock();
  void CreatePreview();
  void WireKeyboard();
  void ReleaseFocusBeforeTurn(int to);
  void ScaleLayout();
  void SetGrowth();
  void GrowForm();
  void TitleView();
  void ShowCue(uint32_t moveable, int32_t animation, int32_t cue);
  void ShowCommand(uint32_t moveable, int32_t animation, int32_t command);
  bool ChooseAnimationOf(uint32_t moveable, int32_t animation);

  Program& program_;
  Prompts& prompts_;
  DocumentSignal* docSignal_ = nullptr;
  SelectionSignal* selectionSignal_ = nullptr;
  BankSignal* bankSignal_ = nullptr;
  FolderSignal* folderSignal_ = nullptr;
  ActionHandler* actions_ = nullptr;
  FormLayout layout_;
  std::unique_ptr<ViewContext> context_;
  FileCommands* files_ = nullptr;
  CueCommands* cues_ = nullptr;
  About* readme_ = nullptr;
  QWidget* tabPage_ = nullptr;
  QWidget* client_ = nullptr;  // the form, in FormScroll
  QSize baseSize_;  // the window's first size, from the layout
  QSize formSize_;  // the form's first (and smallest) size
  bool fittedShown_ = false;  // fitted again once shown, its frame then known
};

}  // namespace halvesk
