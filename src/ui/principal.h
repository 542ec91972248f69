// The main window: the menu, the moveable, animation, command and level sound
// lists, the fields that edit a command and the buttons that edit and play.
// Each handler reads its controls and calls the core on the Program it was
// given; a change of the level goes through the level document, and every
// view refreshes itself from the document's one change signal. The window
// keeps no level data of its own.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "anim/cue_review.h"
#include "ui/application.h"
#include "ui/form_layout.h"
#include "ui/program.h"
#include "ui/prompts.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSettings;
class QStringListModel;
class QTabWidget;

namespace halvesk {

class About;
class TimelineView;

class PrincipalFrm : public QMainWindow {
  Q_OBJECT
public:
  PrincipalFrm(Program& program, Prompts& prompts, QWidget* parent = nullptr);
  ~PrincipalFrm() override;

  // The readme window that Help, "ReadMe" shows; set once at start-up.
  void SetReadmeWindow(About* about) { readme_ = about; }

  // The steps of the two Open commands after their dialogs, also used to
  // open the files named on the command line.
  void OpenLevel(const std::string& path);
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
  bool Ending() const { return ending_; }
  void OpenSfx(const std::string& path);
  // Fits the window inside room (the screen's available area at start-up).
  void FitToScreen(const QRect& room);

  // The handlers, named after their controls and events.
  void FormCreate();
  void OpenTR1Click();
  void Guardar_TRClick();
  void SaveAs1Click();
  void OpenSFX1Click();
  void Close1Click();
  void ListMoveablesChange();
  void ListMoveablesTyped(const QString& typed);
  void ListAnimClick();
  void ListSoundAnimClick();
  void FillLevelSoundList();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button6Click();
  void CheckBox1Click();
  void CheckBox2Click();
  void Button5Click();
  void Button4Click();
  void ReadMe1Click();
  void About1Click();

  // Added around the original window: the Edit menu, the Timeline tab, the
  // waveform of the picked level sound and the status line.
  void Undo1Click();
  void Redo1Click();
  void ListBox1Click();
  void SoundIdFieldChange();
  void TimelineMoveablesChange();
  void Retarget1Click();
  void CopyCues1Click();
  void PasteCues1Click();
  void TimelineRowPicked(int row);
  void TimelineMarkerMoved(int row, int frame, bool byKey = false);
  void TimelineRowPlayed(int row);

  // The factor by which the window's 96-DPI layout was scaled so that every
  // caption fits the platform's font.
  double LayoutScale() const { return layout_.Factor(); }

  // The controls, by their given names.
  QMenu* File1 = nullptr;
  QAction* OpenTR1 = nullptr;
  QAction* Guardar_TR = nullptr;
  QAction* OpenSFX1 = nullptr;
  QAction* Close1 = nullptr;
  QMenu* RecentMenu = nullptr;
  QAction* SaveAs1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* ReadMe1 = nullptr;
  QAction* About1 = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  QScrollArea* FormScroll = nullptr;
  QTabWidget* TabControl1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QComboBox* ListMoveables = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QListWidget* ListSoundAnim = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QPushButton* Button6 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label2 = nullptr;
  QListWidget* ListAnim = nullptr;
  QGroupBox* GroupBox5 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* Button4 = nullptr;
  QLabel* SoundIdLabel = nullptr;
  QLineEdit* SoundIdField = nullptr;
  QLabel* SoundInfo = nullptr;
  QMenu* EditMenu = nullptr;
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  QWidget* TimelinePage = nullptr;
  TimelineView* Timeline = nullptr;
  QGroupBox* TimelineMoveablesBox = nullptr;
  QComboBox* TimelineMoveables = nullptr;
  // The "Uses and Problems" tab (its view, and the page it is), and Edit,
  // Retarget sound.
  class UsesAndProblemsView* Review = nullptr;
  QWidget* ReviewPage = nullptr;
  QAction* Retarget1 = nullptr;
  QAction* CopyCues1 = nullptr;
  QAction* PasteCues1 = nullptr;
  QMenu* ViewMenu = nullptr;
  QAction* PreviewAction = nullptr;
  class PreviewWindow* Preview = nullptr;
  QLabel* StatusLine = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateMenu();
  void CreateControls();
  void CreateReviewPage();
  void ScaleLayout();
  void SetGrowth();
  template <class W>
  W* Place(W* widget, const char* name, int x, int y, int w, int h, bool inTabPage = false);
  template <class Signal>
  void Bind(const typename QtPrivate::FunctionPointer<Signal>::Object* sender, Signal signal, void (PrincipalFrm::*handler)());

  // True when the level may be replaced: nothing unsaved, or the user said
  // to save (and the save went through) or to discard.
  bool ConfirmDiscard();
  // Saves the open level over its file; false when there was nothing to
  // save or the user chose not to overwrite what another program wrote.
  bool SaveCurrentLevel();
  void TellHowSaved(WriteWay way, bool cameInContainer);
  // The form's controls take their share of the room it has over its first size.
  void GrowForm();
  // The open dialog, empty, in folder (when it exists).
  std::optional<std::string> ChooseFile(const char* filter, const char* title, const std::string& folder);
  // Runs a cue edit through the history, so that it can be undone, and
  // brings the unsaved mark, the Edit menu and the status line up to date.
  bool RecordEdit(const std::string& label, const std::function<bool(TR2_Nivel&)>& edit);
  std::string InContext(const std::string& label) const;
  // The views, each refreshed from the document's one change signal and
  // from nothing else when the level changes.
  void ConnectViews();
  void PrepareNames(int version);
  void MoveablesView(const DocumentChange& change);
  void LevelSoundsView(const DocumentChange& change);
  void CommandsView(const DocumentChange& change);
  void MarkersView(const DocumentChange& change);
  void EditMenuView(const DocumentChange& change);
  void TitleView(const DocumentChange& change);
  void RecoveryView(const DocumentChange& change);
  void CreateRecovery();
  void KeepRecovery();
  void DropRecovery();
  std::vector<uint8_t> RecoveryContent() const;
  void ShowCue(uint32_t moveable, int32_t animation, int32_t cue);
  void ShowCommands();
  void ShowCueFields(int row);
  void RefreshTimeline();
  void RefreshPreview();
  void CreatePreview();
  void PreviewFrameReached(int frame);
  bool Silent(int16_t soundId) const;
  QString MoveableText(int32_t m) const;
  bool EditRefused(bool applied);
  bool DamagedRowPicked();
  static void SetRows(QListWidget* list, const QStringList& rows);
  std::optional<int> FrameFromField();
  void ShowAnimationsOf(int moveableRow);
  void UpdateButtons();
  void BringIntoView(int32_t animation);
  std::unique_ptr<QSettings> Settings() const;
  void RememberSettings();
  void RememberLevel(const std::string& path);
  void RefreshRecentMenu();
  void OpenRecent(const QString& path);
  Condition ConditionFromBoxes() const;
  // Shows that TR2 and TR3 need a sound bank, when none is open.
  bool BankMissing();
  void Play(int16_t soundId);
  void ShowWaveform(int16_t soundId);
  std::optional<int16_t> PickedSound() const;
  QString SoundIdProblem() const;

  Program& program_;
  class DocumentSignal* docSignal_ = nullptr;
  class SelectionSignal* selectionSignal_ = nullptr;
  std::exception_ptr namesError_;  // from the last open, shown once its lists are filled
  Prompts& prompts_;
  int levelSerial_ = 0;  // counts the levels opened, so the preview knows a new one
  About* readme_ = nullptr;
  QWidget* tabPage_ = nullptr;
  QStringListModel* moveableRows_ = nullptr;
  FormLayout layout_;
  QSize baseSize_;  // the window's first size, from the layout
  QSize formSize_;  // the form's first (and smallest) size
  bool fittedShown_ = false;  // fitted again once shown, its frame then known
  QWidget* client_ = nullptr;  // the form, in FormScroll
  QStringList recent_;  // the recent levels, newest first
  QString levelFolder_, bankFolder_;  // the folders the open dialogs last used
  bool lastKeyDeletes_ = false;
  class QTimer* recoveryTimer_ = nullptr;  // keeps the recovery file current a few seconds after an edit
  std::string recoveryFile_;   // this run's recovery file of the open level; empty when none is kept
  std::string recoveredFrom_;  // the recovery file being opened
  std::set<std::string> offered_;  // recoveries the user has answered this run
  bool ending_ = false;        // a request to end the program is being answered
  class QTimer* settingsTimer_ = nullptr;  // writes the settings shortly after a level opens  // the moveable field's last key was Backspace or Delete
};

// The row that is selected in list, or -1.
int SelectedRow(const QListWidget* list);
// Why typed text ("300", "Sound #300", "abc") is no sound ID of the game
// (0 to the last of its sound map); empty when it is one, or holds no
// number at all and may name a sound by its name.
QString SoundNumberProblem(const QString& typed, int gameVersion);

template <class W>
W* PrincipalFrm::Place(W* widget, const char* name, int x, int y, int w, int h, bool inTabPage) {
  widget->setObjectName(name);
  layout_.Place(widget, x, y, w, h, inTabPage);
  return widget;
}

template <class Signal>
void PrincipalFrm::Bind(const typename QtPrivate::FunctionPointer<Signal>::Object* sender, Signal signal,
                        void (PrincipalFrm::*handler)()) {
  connect(sender, signal, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
}

}  // namespace halvesk
