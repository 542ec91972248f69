#include "ui/principal.h"

#include "ui/commands_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "platform/audio_output.h"
#include "ui/about.h"
#include "ui/commands_view.h"
#include "ui/animation_list.h"
#include "ui/application.h"
#include "ui/cue_actions.h"
#include "ui/cue_commands.h"
#include "ui/bank_view.h"
#include "ui/cue_panel.h"
#include "ui/document_signal.h"
#include "ui/file_commands.h"
#include "ui/levels_dock.h"
#include "ui/levels_panel.h"
#include "ui/level_sounds_view.h"
#include "ui/moveable_picker.h"
#include "ui/paths.h"
#include "ui/preview.h"
#include "ui/preview_follower.h"
#include "ui/selection_signal.h"
#include "ui/sounds_view.h"
#include "ui/status_view.h"
#include "ui/timeline.h"
#include "ui/timeline_page.h"
#include "ui/uses_problems_view.h"

namespace halvesk {
namespace {

const char* const kWindowCaption = "Halvesk v1.0 by Quorvane";

}  // namespace

PrincipalFrm::PrincipalFrm(Program& program, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), program_(program), prompts_(prompts) {
  // The document's and the selection's reports, which the views listen to
  // from their start.
  docSignal_ = new DocumentSignal(program_.Doc, this);
  selectionSignal_ = new SelectionSignal(program_.Picked, this);
  bankSignal_ = new BankSignal(program_.Bank, this);
  folderSignal_ = new FolderSignal(program_.Folder, this);
  actions_ = new ActionHandler(program_, *docSignal_, *selectionSignal_, *bankSignal_, *folderSignal_, this);
  context_ = std::make_unique<ViewContext>(
      ViewContext{program_, prompts_, *docSignal_, *selectionSignal_, layout_, *bankSignal_, *folderSignal_, *actions_});
  // The layout is the window at 96 DPI with an 8-point font: every control
  // is made with that font, the one font the window then loads.
  QFont font = this->font();
  font.setPointSizeF(8.0);
  setFont(font);
  CreateMenus();
  CreateControls();
  SetGrowth();
  ScaleLayout();
  connect(docSignal_, &DocumentSignal::Changed, this, [this] { RunGuarded([&] { TitleView(); }); });
  FormCreate();
}

PrincipalFrm::~PrincipalFrm() = default;

// ---------------------------------------------------------------------------
// Construction: the menus, then the views in the order of their table.

void PrincipalFrm::CreateMenus() {
  files_ = new FileCommands(*context_, this);
  static_cast<FileMenuControls&>(*this) = *files_;
  files_->RememberWindow = [this](QSettings& settings) {
    settings.setValue("window/geometry", saveGeometry());
    settings.setValue("window/tab", TabControl1->currentIndex());
  };
  // The next step after opening is choosing a moveable: the keyboard starts there.
  files_->LevelOpened = [this] { ListMoveables->setFocus(); };
  // Added between File and Help: undo and redo of the cue edits, and the
  // commands over cue sets.
  cues_ = new CueCommands(*context_, menuBar(), this, statusBar());
  static_cast<EditMenuControls&>(*this) = *cues_;
  ViewMenu = menuBar()->addMenu("&View");
  ViewMenu->setObjectName("ViewMenu");
  PreviewAction = ViewMenu->addAction("&Preview");
  PreviewAction->setObjectName("PreviewAction");
  PreviewAction->setCheckable(true);
  PreviewAction->setShortcut(QKeySequence(Qt::Key_F4));
  LevelsAction = ViewMenu->addAction("&Levels");
  LevelsAction->setObjectName("LevelsAction");
  LevelsAction->setCheckable(true);
  Help1 = menuBar()->addMenu("&Help...");
  Help1->setObjectName("Help1");
  ReadMe1 = Help1->addAction("&ReadMe");
  Help1->addSeparator();
  About1 = Help1->addAction("&About..");
  ReadMe1->setObjectName("ReadMe1");
  About1->setObjectName("About1");
  connect(ReadMe1, &QAction::triggered, this, [this] { RunGuarded([&] { ReadMe1Click(); }); });
  connect(About1, &QAction::triggered, this, [this] { RunGuarded([&] { About1Click(); }); });
  // A level file dropped on the window opens as File, Open does.
  setAcceptDrops(true);
}

void PrincipalFrm::CreateControls() {
  // The form lies in a scroll area: a window cut to a screen smaller than
  // the layout scrolls the form rather than pushing controls out of sight.
  client_ = new QWidget;
  client_->setObjectName("Form");
  FormScroll = new QScrollArea(this);
  FormScroll->setObjectName("FormScroll");
  FormScroll->setFrameShape(QFrame::NoFrame);
  FormScroll->setFocusPolicy(Qt::NoFocus);
  FormScroll->setWidgetResizable(true);
  FormScroll->setWidget(client_);
  setCentralWidget(FormScroll);
  client_->installEventFilter(this);
  ViewContext& c = *context_;

  TabControl1 = Place(layout_, new QTabWidget(client_), "TabControl1", 0, 16, 569, 289);
  tabPage_ = new QWidget;
  TabControl1->addTab(tabPage_, "Moveables Sounds");
  GroupBox1 = Place(layout_, new QGroupBox("Moveables List", tabPage_), "GroupBox1", 8, 32, 153, 49, true);
  ListMoveables = Place(layout_, new MoveablePicker(c, true, GroupBox1), "ListMoveables", 8, 20, 137, 21);
  ListMoveables->setAccessibleName("Moveables List");
  auto* cuePanel = Place(layout_, new CuePanel(c, tabPage_), "GroupBox3", 168, 32, 161, 249, true);
  GroupBox3 = cuePanel;
  static_cast<CuePanelControls&>(*this) = *cuePanel;

  auto* animations = Place(layout_, new AnimationList(c, client_), "GroupBox2", 8, 96, 153, 201);
  GroupBox2 = animations;
  Label2 = animations->Label2;
  ListAnim = animations->ListAnim;
  auto* sounds = Place(layout_, new LevelSoundsView(c, client_), "GroupBox5", 400, 48, 153, 249);
  GroupBox5 = sounds;
  static_cast<LevelSoundsControls&>(*this) = *sounds;

  // The Timeline tab: its view takes the page's middle, between the
  // animation list and the level sound list that stand over both pages;
  // the moveable is chosen here too.
  auto* timelinePage = new class TimelinePage(c);
  TimelinePage = timelinePage;
  TabControl1->addTab(TimelinePage, "Timeline");
  Timeline = timelinePage->Timeline;
  TimelineMoveablesBox = timelinePage->TimelineMoveablesBox;
  TimelineMoveables = Place(layout_, new MoveablePicker(c, false, TimelineMoveablesBox), "TimelineMoveables", 8, 20, 137, 21);
  TimelineMoveables->setAccessibleName("Moveable:");
  CommandsPage = new CommandsView(c);
  TabControl1->addTab(CommandsPage, "Commands");
  CommandsMoveables = Place(layout_, new MoveablePicker(c, false, CommandsPage->CommandsMoveablesBox), "CommandsMoveables", 8, 20, 137, 21);
  CommandsMoveables->setAccessibleName("Moveable:");
  CreateReviewPage();
  SoundsPage = new SoundsView(c);
  SoundsPage->Tell = [this](const QString& text) { statusBar()->showMessage(text, 8000); };
  TabControl1->addTab(SoundsPage, "Sounds");
  BankPage = new BankView(c);
  TabControl1->addTab(BankPage, "Bank");
  CreateLevelsDock();
  TabControl1->setCurrentIndex(0);
  CreatePreview();
  StatusLine = new StatusView(program_.Doc, *docSignal_, this);
  statusBar()->addWidget(StatusLine, 1);
  statusBar()->setSizeGripEnabled(true);
  // Retarget starts from the sound in hand: the sound whose uses are
  // listed on that tab, else the picked cue's.
  cues_->SoundToRetarget = [this] { return RetargetStart(program_, TabControl1->currentWidget() == ReviewPage, Review->UsesSound()); };
  WireKeyboard();
}

// The Levels panel and the comparison across the levels (levels_dock).
void PrincipalFrm::CreateLevelsDock() {
  auto* dock = new LevelsDockWidget(*context_, *this, *LevelsAction);
  LevelsDock = dock;
  Levels = dock->Levels;
  Comparison = dock->Comparison;
  files_->FolderWanted = [this](const std::string& folder) { ListGameFolder(folder); };
  // A level chosen in the panel opens as File, Open opens one, with the
  // question about unsaved edits first.
  Levels->OpenWanted = [this](const std::string& path) {
    if (files_->ConfirmDiscard()) files_->OpenLevel(path);
  };
}

void PrincipalFrm::ListGameFolder(const std::string& folder) {
  static_cast<LevelsDockWidget*>(LevelsDock)->ShowPanel(true);
  Levels->OpenFolder(folder);
  files_->RememberGameFolder(folder);
}

std::string PrincipalFrm::LastGameFolder() const { return files_->LastGameFolder(); }
std::string PrincipalFrm::LastBank() const { return files_->LastBank(); }

void PrincipalFrm::CreateReviewPage() {
  Review = new UsesAndProblemsView(program_, *docSignal_, *selectionSignal_);
  ReviewPage = Review;
  TabControl1->addTab(ReviewPage, "Uses and Problems");
  Place(layout_, Review->UsesBox, "UsesBox", 8, 32, 553, 121, true);
  Place(layout_, Review->FindLabel, "FindLabel", 8, 20, 57, 13);
  Place(layout_, Review->FindSound, "FindSound", 68, 16, 217, 21);
  Place(layout_, Review->FindEffectLabel, "FindEffectLabel", 296, 20, 60, 13);
  Place(layout_, Review->FindEffect, "FindEffect", 358, 16, 187, 21);
  Place(layout_, Review->ListUses, "ListUses", 8, 42, 537, 71);
  Place(layout_, Review->ProblemsBox, "ProblemsBox", 8, 160, 553, 121, true);
  Place(layout_, Review->ListProblems, "ListProblems", 8, 16, 537, 97);
  Review->CueWanted = [this](uint32_t moveable, int32_t animation, int32_t cue) { ShowCue(moveable, animation, cue); };
  Review->CommandWanted = [this](uint32_t moveable, int32_t animation, int32_t command) { ShowCommand(moveable, animation, command); };
  Review->SampleOrderWanted = [this] { OfferSampleOrder(program_, prompts_, [this](const QString& text) { statusBar()->showMessage(text, 8000); }); };
}

// The keyboard walks the chain a modder follows: moveable, animation,
// command, its fields, the edits, then the level's sounds. On the Timeline
// tab the ruler follows the animation list. Ctrl+Tab and Ctrl+Shift+Tab
// turn the tabs from anywhere in the window; a tab turned away from the
// control that had the keyboard hands it to its own first control.
void PrincipalFrm::WireKeyboard() {
  QWidget* order[] = {ListMoveables, TimelineMoveables, CommandsMoveables, ListAnim, Timeline, CommandsPage->ListCommands,
                      CommandsPage->KindField, CommandsPage->CommandFrameField, CommandsPage->ConditionField,
                      CommandsPage->ValueFields[0], CommandsPage->EffectField, CommandsPage->ValueFields[1], CommandsPage->ValueFields[2],
                      CommandsPage->AddCommandButton, CommandsPage->ChangeCommandButton, CommandsPage->DeleteCommandButton, Review->FindSound, Review->FindEffect, Review->ListUses, Review->ListProblems,
                      SoundsPage->ListSounds, SoundsPage->SampleField, SoundsPage->PlaySampleButton, SoundsPage->VolumeField,
                      SoundsPage->ChanceField, SoundsPage->RangeField, SoundsPage->PitchField, SoundsPage->ModeField, SoundsPage->NoPanBox,
                      SoundsPage->RandomPitchBox, SoundsPage->RandomVolumeBox, SoundsPage->AddFromLevelButton, SoundsPage->ImportWavButton,
                      SoundsPage->RemoveUnusedButton, BankPage->ListSamples, BankPage->PlaySampleButton, ListSoundAnim, Edit1,
                      CheckBox1, CheckBox2, Button6, Button5, Button1, Button2, Button3, ListBox1, SoundIdField, Button4};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  ListMoveables->setFocus();
  auto turn = [this](int step) {
    const int to = (TabControl1->currentIndex() + step + TabControl1->count()) % TabControl1->count();
    ReleaseFocusBeforeTurn(to);
    TabControl1->setCurrentIndex(to);
  };
  // A tab clicked lets go of the keyboard first too.
  TabControl1->tabBar()->installEventFilter(this);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this, [turn] { turn(1); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this), &QShortcut::activated, this,
          [turn] { turn(-1); });
  connect(TabControl1, &QTabWidget::currentChanged, this, [this](int index) {
    GroupBox5->setVisible(index == 0);
    SoundInfo->setVisible(index == 0);
    // Uses and Problems, the sounds and the bank are the whole level's (or
    // game's): no animation list beside them.
    QWidget* page = TabControl1->widget(index);
    GroupBox2->setVisible(page != ReviewPage && page != SoundsPage && page != BankPage);
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = page == ReviewPage     ? static_cast<QWidget*>(Review->FindSound)
                     : page == TimelinePage ? static_cast<QWidget*>(Timeline)
                     : page == CommandsPage ? static_cast<QWidget*>(CommandsPage->ListCommands)
                     : page == SoundsPage   ? static_cast<QWidget*>(SoundsPage->ListSounds)
                     : page == BankPage     ? static_cast<QWidget*>(BankPage->ListSamples)
                                            : ListSoundAnim;
    if (!focus || !focus->isVisible()) first->setFocus();
  });
}

// A control that goes out of sight with its tab hands the keyboard to the
// next control in the Tab order, as a Tab key would: a list there would
// take that for the user's step to it and pick its first row (the level
// sound list picking Sound #0 in place of the sound in hand). Before a tab
// turns to tab `to`, a control that will go out of sight lets go of the
// keyboard; the tab's own first control takes it once the tab is shown.
void PrincipalFrm::ReleaseFocusBeforeTurn(int to) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return;
  QWidget* page = TabControl1->widget(to);
  const bool goes = TabControl1->currentWidget()->isAncestorOf(focus) || (to != 0 && GroupBox5->isAncestorOf(focus)) ||
                    ((page == ReviewPage || page == SoundsPage || page == BankPage) && GroupBox2->isAncestorOf(focus));
  if (goes) focus->clearFocus();
}

bool PrincipalFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) GrowForm();
  if (TabControl1 && watched == TabControl1->tabBar() && event->type() == QEvent::MouseButtonPress) {
    const int tab = TabControl1->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (tab >= 0 && tab != TabControl1->currentIndex()) ReleaseFocusBeforeTurn(tab);
  }
  if (watched == Preview && event->type() == QEvent::Hide) {
    const QSignalBlocker quiet(PreviewAction);
    PreviewAction->setChecked(false);
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Start-up, the title, closing.

void PrincipalFrm::FormCreate() {
  setWindowTitle(kWindowCaption);
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) move(screen->availableGeometry().center() - rect().center());
  // What the last run left: the window's size and place and the tab; all
  // of it on this screen.
  const std::unique_ptr<QSettings> settings = files_->Settings();
  if (settings->contains("window/geometry")) restoreGeometry(settings->value("window/geometry").toByteArray());
  if (screen) FitToScreen(screen->availableGeometry());
  TabControl1->setCurrentIndex(std::clamp(settings->value("window/tab", 0).toInt(), 0, TabControl1->count() - 1));
}

// "FILE[*] — Halvesk v1.0 by Quorvane": the file's name, and the desktop's
// own mark for unsaved changes.
void PrincipalFrm::TitleView() {
  const LevelDocument& doc = program_.Doc;
  if (!doc.IsOpen()) {
    setWindowTitle(kWindowCaption);
    return;
  }
  setWindowTitle(FileNameText(doc.Path()) + "[*] \u2014 " + kWindowCaption);
  setWindowModified(doc.Unsaved());
}

void PrincipalFrm::OpenLevel(const std::string& path, const std::function<LevelDocument::FileRead()>& read) {
  files_->OpenLevel(path, read);
}
void PrincipalFrm::OpenSfx(const std::string& path) { files_->OpenSfx(path); }
bool PrincipalFrm::OfferRecoveries(const std::string& levelPath) { return files_->OfferRecoveries(levelPath); }
void PrincipalFrm::EndAtOnce() { files_->EndAtOnce(); }
void PrincipalFrm::KeepRecoveryNow() { files_->KeepRecoveryNow(); }
bool PrincipalFrm::Ending() const { return files_->Ending(); }

void PrincipalFrm::dragEnterEvent(QDragEnterEvent* event) { files_->DragEnter(event); }
void PrincipalFrm::dragMoveEvent(QDragMoveEvent* event) { files_->DragMove(event); }
void PrincipalFrm::dropEvent(QDropEvent* event) { files_->Drop(event); }

void PrincipalFrm::closeEvent(QCloseEvent* event) {
  // Ending at a request of the system: the edits are in the recovery file.
  bool mayClose = files_->Ending();
  if (!mayClose) RunGuarded([&] { mayClose = files_->ConfirmDiscard(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  files_->Closing();
  program_.Recovery.Flush();
  files_->RememberSettings();
  // The editor ends with its main window.
  if (readme_) readme_->close();
  Preview->close();
  StopAudio();
  event->accept();
}

// ---------------------------------------------------------------------------
// The preview window, on what is chosen and in step with the timeline's
// playhead.

void PrincipalFrm::CreatePreview() {
  Preview = new PreviewWindow(this);
  new PreviewFollower(*context_, Preview, Timeline);
  connect(PreviewAction, &QAction::toggled, this, [this](bool on) { Preview->setVisible(on); });
  // Closing the preview's window unticks View, Preview.
  Preview->installEventFilter(this);
}

// Brings moveable m's animation (from 1) up on the first tab, with its cue
// (from 1; 0 for none) picked.
// The moveable and its animation (from 1) chosen: false when the level
// has no such animation (the moveable is chosen all the same).
bool PrincipalFrm::ChooseAnimationOf(uint32_t moveable, int32_t animation) {
  const TR2_Nivel& level = program_.Doc.Level();
  if (moveable >= level.Moveables.size()) return false;
  Selection& picked = program_.Picked;
  if (picked.Moveable() != static_cast<int32_t>(moveable)) picked.ChooseMoveable(static_cast<int32_t>(moveable));
  if (animation < 1 || animation > AnimationCountOf(level, static_cast<int32_t>(moveable))) return false;
  picked.ChooseAnimation(static_cast<int32_t>(level.Moveables[moveable].Animation) + animation - 1);
  return true;
}

void PrincipalFrm::ShowCue(uint32_t moveable, int32_t animation, int32_t cue) {
  TabControl1->setCurrentIndex(0);
  if (!ChooseAnimationOf(moveable, animation)) return;
  Selection& picked = program_.Picked;
  if (cue >= 1 && cue <= program_.Editor.NumSoundCommands) {
    picked.ChooseCue(cue - 1);
    ListSoundAnim->setFocus();
  } else {
    ListAnim->setFocus();
  }
}

// A command brought up on the Commands tab: its moveable and animation
// chosen, and the command picked.
void PrincipalFrm::ShowCommand(uint32_t moveable, int32_t animation, int32_t command) {
  TabControl1->setCurrentWidget(CommandsPage);
  if (!ChooseAnimationOf(moveable, animation)) return;
  program_.Picked.ChooseCommand(command);
  CommandsPage->ListCommands->setFocus();
}

// ---------------------------------------------------------------------------
// Help.

void PrincipalFrm::ReadMe1Click() {
  if (!readme_) return;
  readme_->setWindowTitle("Readme File");
  readme_->ShowBeside(*this);
}

void PrincipalFrm::About1Click() {
  prompts_.Message("Halvesk 1.0, the sound cue editor for Tomb Raider I, II and III levels, by Quorvane. "
                   "Suggestions are welcome at halvesk@quorvane.net",
                   "About Halvesk 1.0", MsgIcon::None, false);
}

}  // namespace halvesk
