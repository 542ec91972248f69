#include "ui/principal.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QSettings>
#include <QShortcut>
#include <QApplication>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "anim/cue_edit.h"
#include "anim/cue_list.h"
#include "level/level_io.h"
#include "platform/errors.h"
#include "platform/audio_output.h"
#include "sound/playback.h"
#include "sound/waveform.h"
#include "ui/about.h"
#include "ui/document_signal.h"
#include "ui/selection_signal.h"
#include "ui/status_view.h"
#include "ui/uses_problems_view.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/paths.h"
#include "ui/elided_label.h"
#include "ui/preview.h"
#include "ui/timeline.h"

namespace halvesk {
namespace {

// The window's client area at 96 DPI with an 8-point font.
constexpr int kClientWidth = 574;
constexpr int kClientHeight = 314;

const char* const kWindowCaption = "Halvesk v1.0 by Quorvane";
constexpr int kRecentLevels = 8;
const char* const kLevelFilter = "Tomb Raider Files(*.phd,*.tub,*.tr2)|*.phd;*.tub;*.tr2";
const char* const kLevelTitle = "Choose a valid Tomb Raider File";
const char* const kSfxFilter = "TR Main SFX List(*.sfx)|*.*sfx";
const char* const kSfxTitle = "Choose a valid Tomb Raider SFX list";
// What to do when a TR2 or TR3 level's sounds are asked for with no bank open.
const char* const kNoBankHint = "Open the game's MAIN.SFX with File, Open SFX... to hear its sounds.";
const char* const kNoBankNote = "Playing without sound: open the game's MAIN.SFX with File, Open SFX... to hear the cues.";
const char* const kRefusedEdit =
    "The level cannot take this change: the anim command blocks would pass their 16-bit limit, "
    "or they are out of order. Nothing was changed.";

// printf-style text of any length.
template <class... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The folder part of a path, with its separator; empty for none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

PrincipalFrm::PrincipalFrm(Program& program, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), program_(program), prompts_(prompts) {
  // The document's reports, which the views listen to from their start.
  docSignal_ = new DocumentSignal(program_.Doc, this);
  selectionSignal_ = new SelectionSignal(program_.Picked, this);
  program_.Doc.SetPreparer([this](int version) { PrepareNames(version); });
  CreateMenu();
  CreateControls();
  SetGrowth();
  ScaleLayout();
  CreateRecovery();
  ConnectViews();
  FormCreate();
}

// The document may outlive the window: it no longer prepares for it.
PrincipalFrm::~PrincipalFrm() { program_.Doc.SetPreparer({}); }

// ---------------------------------------------------------------------------
// Construction: the menu, then the controls in the order of their table.

namespace {
// The platform's standard key for an action, or the usual one where the
// platform has none (a desktop without a key theme leaves Save As, and
// sometimes Quit, empty).
QList<QKeySequence> StandardKeyOr(QKeySequence::StandardKey key, QKeySequence usual) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty()) keys.append(usual);
  return keys;
}
}  // namespace

void PrincipalFrm::CreateMenu() {
  File1 = menuBar()->addMenu("&File");
  OpenTR1 = File1->addAction("&Open TR...");
  Guardar_TR = File1->addAction("&Save  TR...");
  OpenTR1->setShortcuts(StandardKeyOr(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
  Guardar_TR->setShortcuts(StandardKeyOr(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
  SaveAs1 = File1->addAction("Save &As...");
  SaveAs1->setShortcuts(StandardKeyOr(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
  SaveAs1->setObjectName("SaveAs1");
  // Nothing to save until a level is open.
  Guardar_TR->setEnabled(false);
  SaveAs1->setEnabled(false);
  Bind(SaveAs1, &QAction::triggered, &PrincipalFrm::SaveAs1Click);
  RecentMenu = File1->addMenu("Recent &Levels");
  RecentMenu->setObjectName("RecentMenu");
  File1->addSeparator();
  OpenSFX1 = File1->addAction("O&pen SFX...");
  File1->addSeparator();
  Close1 = File1->addAction("&Close");
  // Ctrl+Q on the desktops that close with it; Windows closes with Alt+F4
  // itself.
#ifdef _WIN32
  Close1->setShortcut(QKeySequence::Quit);
#else
  Close1->setShortcuts(StandardKeyOr(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
#endif
  // Added between File and Help: undo and redo of the cue edits.
  EditMenu = menuBar()->addMenu("&Edit");
  Undo1 = EditMenu->addAction("&Undo");
  Redo1 = EditMenu->addAction("&Redo");
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  EditMenu->setObjectName("EditMenu");
  Undo1->setObjectName("Undo1");
  Redo1->setObjectName("Redo1");
  Bind(Undo1, &QAction::triggered, &PrincipalFrm::Undo1Click);
  Bind(Redo1, &QAction::triggered, &PrincipalFrm::Redo1Click);
  EditMenu->addSeparator();
  CopyCues1 = EditMenu->addAction("&Copy Cues");
  PasteCues1 = EditMenu->addAction("&Paste Cues...");
  CopyCues1->setShortcuts(StandardKeyOr(QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_C)));
  PasteCues1->setShortcuts(StandardKeyOr(QKeySequence::Paste, QKeySequence(Qt::CTRL | Qt::Key_V)));
  CopyCues1->setObjectName("CopyCues1");
  PasteCues1->setObjectName("PasteCues1");
  Bind(CopyCues1, &QAction::triggered, &PrincipalFrm::CopyCues1Click);
  Bind(PasteCues1, &QAction::triggered, &PrincipalFrm::PasteCues1Click);
  Retarget1 = EditMenu->addAction("Re&target Sound...");
  Retarget1->setObjectName("Retarget1");
  Bind(Retarget1, &QAction::triggered, &PrincipalFrm::Retarget1Click);
  ViewMenu = menuBar()->addMenu("&View");
  ViewMenu->setObjectName("ViewMenu");
  PreviewAction = ViewMenu->addAction("&Preview");
  PreviewAction->setObjectName("PreviewAction");
  PreviewAction->setCheckable(true);
  PreviewAction->setShortcut(QKeySequence(Qt::Key_F4));
  Help1 = menuBar()->addMenu("&Help...");
  ReadMe1 = Help1->addAction("&ReadMe");
  Help1->addSeparator();
  About1 = Help1->addAction("&About..");
  for (auto [action, name] : {std::pair{OpenTR1, "OpenTR1"}, {Guardar_TR, "Guardar_TR"}, {OpenSFX1, "OpenSFX1"},
                              {Close1, "Close1"}, {ReadMe1, "ReadMe1"}, {About1, "About1"}})
    action->setObjectName(name);
  File1->setObjectName("File1");
  Help1->setObjectName("Help1");

  Bind(OpenTR1, &QAction::triggered, &PrincipalFrm::OpenTR1Click);
  Bind(Guardar_TR, &QAction::triggered, &PrincipalFrm::Guardar_TRClick);
  Bind(OpenSFX1, &QAction::triggered, &PrincipalFrm::OpenSFX1Click);
  Bind(Close1, &QAction::triggered, &PrincipalFrm::Close1Click);
  Bind(ReadMe1, &QAction::triggered, &PrincipalFrm::ReadMe1Click);
  Bind(About1, &QAction::triggered, &PrincipalFrm::About1Click);

  // A level file dropped on the window opens as File, Open does.
  setAcceptDrops(true);
}

void PrincipalFrm::CreateControls() {
  // The form lies in a scroll area: a window cut to a screen smaller than
  // the layout scrolls the form rather than pushing controls out of sight.
  auto* client = new QWidget;
  client->setObjectName("Form");
  client_ = client;
  FormScroll = new QScrollArea(this);
  FormScroll->setObjectName("FormScroll");
  FormScroll->setFrameShape(QFrame::NoFrame);
  FormScroll->setFocusPolicy(Qt::NoFocus);
  FormScroll->setWidgetResizable(true);
  FormScroll->setWidget(client);
  setCentralWidget(FormScroll);
  client->installEventFilter(this);

  TabControl1 = Place(new QTabWidget(client), "TabControl1", 0, 16, 569, 289);
  tabPage_ = new QWidget;
  TabControl1->addTab(tabPage_, "Moveables Sounds");
  TabControl1->setCurrentIndex(0);

  GroupBox1 = Place(new QGroupBox("Moveables List", tabPage_), "GroupBox1", 8, 32, 153, 49, true);
  ListMoveables = Place(new QComboBox(GroupBox1), "ListMoveables", 8, 20, 137, 21);
  // A plain string model fills a level's hundreds of rows in one step.
  moveableRows_ = new QStringListModel(ListMoveables);
  ListMoveables->setModel(moveableRows_);
  ListMoveables->setEditable(true);
  ListMoveables->setInsertPolicy(QComboBox::NoInsert);
  ListMoveables->setCompleter(nullptr);
  ListMoveables->setAccessibleName("Moveables List");

  GroupBox3 = Place(new QGroupBox("AnimCommand Sound List:", tabPage_), "GroupBox3", 168, 32, 161, 249, true);
  ListSoundAnim = Place(new QListWidget(GroupBox3), "ListSoundAnim", 8, 16, 145, 89);
  ListSoundAnim->setAccessibleName("AnimCommand Sound List:");
  GroupBox4 = Place(new QGroupBox("AnimCommand Options:", GroupBox3), "GroupBox4", 8, 112, 147, 97);
  Label1 = Place(new QLabel("Frame:", GroupBox4), "Label1", 8, 16, 32, 13);
  CheckBox1 = Place(new QCheckBox("Land", GroupBox4), "CheckBox1", 8, 40, 49, 17);
  CheckBox2 = Place(new QCheckBox("Water", GroupBox4), "CheckBox2", 56, 40, 57, 17);
  Button6 = Place(new QPushButton("Update Changes", GroupBox4), "Button6", 8, 64, 89, 25);
  // A child of the command group that lies in the options frame, beside
  // "Frame:" and drawn above it.
  Edit1 = Place(new QLineEdit(GroupBox3), "Edit1", 56, 128, 33, 21);
  Edit1->setAccessibleName("Frame:");
  Label1->setBuddy(Edit1);
  Edit1->raise();
  Button5 = Place(new QPushButton("Play Sound", GroupBox3), "Button5", 32, 216, 89, 25);
  Button1 = Place(new QPushButton("<< Add", tabPage_), "Button1", 336, 48, 57, 25, true);
  Button2 = Place(new QPushButton("<<Replace", tabPage_), "Button2", 336, 80, 57, 25, true);
  Button3 = Place(new QPushButton("<<Delete", tabPage_), "Button3", 336, 112, 57, 25, true);

  GroupBox2 = Place(new QGroupBox("Animations:", client), "GroupBox2", 8, 96, 153, 201);
  // As wide as the list under it, which the layout keeps wide enough for a
  // three-digit count.
  Label2 = Place(new QLabel("Frames in Animation:", GroupBox2), "Label2", 8, 16, 137, 13);
  ListAnim = Place(new QListWidget(GroupBox2), "ListAnim", 8, 32, 137, 161);
  ListAnim->setAccessibleName("Animations:");
  GroupBox5 = Place(new QGroupBox("Used Sounds Levels:", client), "GroupBox5", 400, 48, 153, 249);
  ListBox1 = Place(new QListWidget(GroupBox5), "ListBox1", 8, 16, 137, 169);
  ListBox1->setAccessibleName("Used Sounds Levels:");
  // Any sound of the game, typed, for Add and Replace: also one the level
  // does not define yet (its cue is silent until it does).
  SoundIdLabel = Place(new QLabel("Sound &ID:", GroupBox5), "SoundIdLabel", 8, 192, 53, 13);
  SoundIdField = Place(new QLineEdit(GroupBox5), "SoundIdField", 64, 188, 49, 21);
  SoundIdField->setAccessibleName("Sound ID:");
  SoundIdLabel->setBuddy(SoundIdField);
  Button4 = Place(new QPushButton("Play Sound", GroupBox5), "Button4", 32, 216, 89, 25);
  // The picked sound's name, samples and length, under its list; what does
  // not fit ends in "…", and the tooltip holds it whole.
  SoundInfo = Place(new ElidedLabel(client), "SoundInfo", 400, 299, 153, 13);
  SoundInfo->setAccessibleName("Picked sound");
  // The Timeline tab: its view takes the page's middle, between the
  // animation list and the level sound list that stand over both pages.
  TimelinePage = new QWidget;
  TimelinePage->setObjectName("TimelinePage");
  TabControl1->addTab(TimelinePage, "Timeline");
  // The moveable is chosen here too, from the same rows.
  TimelineMoveablesBox = Place(new QGroupBox("Moveable:", TimelinePage), "TimelineMoveablesBox", 8, 32, 153, 49, true);
  TimelineMoveables = Place(new QComboBox(TimelineMoveablesBox), "TimelineMoveables", 8, 20, 137, 21);
  TimelineMoveables->setModel(moveableRows_);
  TimelineMoveables->setAccessibleName("Moveable:");
  // As tall as the command group on the first page, so that it ends inside
  // the page, and as wide as the page beside the animation list: the level
  // sound list stands over the first page only.
  Timeline = Place(new TimelineView(TimelinePage), "Timeline", 164, 32, 397, 249, true);
  CreateReviewPage();
  Timeline->RowPicked = [this](int row) { RunGuarded([&] { TimelineRowPicked(row); }); };
  Timeline->MarkerMoved = [this](int row, int frame, bool byKey) { RunGuarded([&] { TimelineMarkerMoved(row, frame, byKey); }); };
  Timeline->RowPlayed = [this](int row) { RunGuarded([&] { TimelineRowPlayed(row); }); };
  CreatePreview();
  StatusLine = new StatusView(program_.Doc, *docSignal_, this);
  statusBar()->addWidget(StatusLine, 1);
  statusBar()->setSizeGripEnabled(true);
  Button5->setAccessibleName("Play Sound (command)");
  Button4->setAccessibleName("Play Sound (level sound)");

  for (QListWidget* list : {ListSoundAnim, ListAnim, ListBox1}) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
  }
  for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5, Button6}) button->setAutoDefault(false);

  // The keyboard walks the chain a modder follows: moveable, animation,
  // command, its fields, the edits, then the level's sounds. On the
  // Timeline tab the ruler follows the animation list.
  QWidget* order[] = {ListMoveables, TimelineMoveables, ListAnim, Timeline, Review->FindSound, Review->ListUses, Review->ListProblems, ListSoundAnim, Edit1, CheckBox1, CheckBox2, Button6,
                      Button5, Button1, Button2, Button3, ListBox1, SoundIdField, Button4};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  ListMoveables->setFocus();
  ListMoveables->lineEdit()->installEventFilter(this);

  // A selection made in code runs no list handler (the code blocks the
  // signals); a check box changed in code runs its click handler.
  Bind(ListMoveables, &QComboBox::activated, &PrincipalFrm::ListMoveablesChange);
  Bind(TimelineMoveables, &QComboBox::activated, &PrincipalFrm::TimelineMoveablesChange);
  connect(ListMoveables->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& typed) { RunGuarded([&] { ListMoveablesTyped(typed); }); });
  Bind(ListAnim, &QListWidget::itemSelectionChanged, &PrincipalFrm::ListAnimClick);
  Bind(ListSoundAnim, &QListWidget::itemSelectionChanged, &PrincipalFrm::ListSoundAnimClick);
  Bind(CheckBox1, &QCheckBox::toggled, &PrincipalFrm::CheckBox1Click);
  Bind(CheckBox2, &QCheckBox::toggled, &PrincipalFrm::CheckBox2Click);
  Bind(Button1, &QPushButton::clicked, &PrincipalFrm::Button1Click);
  Bind(Button2, &QPushButton::clicked, &PrincipalFrm::Button2Click);
  Bind(Button3, &QPushButton::clicked, &PrincipalFrm::Button3Click);
  Bind(Button6, &QPushButton::clicked, &PrincipalFrm::Button6Click);
  Bind(Button5, &QPushButton::clicked, &PrincipalFrm::Button5Click);
  Bind(Button4, &QPushButton::clicked, &PrincipalFrm::Button4Click);
  Bind(ListBox1, &QListWidget::itemSelectionChanged, &PrincipalFrm::ListBox1Click);
  connect(SoundIdField, &QLineEdit::textEdited, this, [this] { RunGuarded([&] { SoundIdFieldChange(); }); });
  // Enter in "Frame:" applies it, as Update Changes does; the Delete key in
  // the command list deletes the picked cue, as "<<Delete" does.
  Bind(Edit1, &QLineEdit::returnPressed, &PrincipalFrm::Button6Click);
  // A list reached from the keyboard with nothing picked picks its current
  // row, or its first, as a click would: the first Down then goes to row 2
  // with row 1 already worked on.
  for (QListWidget* list : {ListAnim, ListSoundAnim, ListBox1}) list->installEventFilter(this);

  // Ctrl+Tab and Ctrl+Shift+Tab turn the tabs from anywhere in the window,
  // also from the animation and sound lists that stand outside the strip.
  // A tab turned away from the control that had the keyboard hands it to
  // its own first control.
  auto turn = [this](int step) {
    TabControl1->setCurrentIndex((TabControl1->currentIndex() + step + TabControl1->count()) % TabControl1->count());
  };
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this, [turn] { turn(1); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this), &QShortcut::activated, this,
          [turn] { turn(-1); });
  connect(TabControl1, &QTabWidget::currentChanged, this, [this](int index) {
    GroupBox5->setVisible(index == 0);
    SoundInfo->setVisible(index == 0);
    // Uses and Problems are the whole level's: no animation list beside them.
    GroupBox2->setVisible(TabControl1->widget(index) != ReviewPage);
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = TabControl1->widget(index) == ReviewPage ? static_cast<QWidget*>(Review->FindSound)
                     : TabControl1->widget(index) == TimelinePage ? static_cast<QWidget*>(Timeline)
                                                                  : ListSoundAnim;
    if (focus && !focus->isVisible()) first->setFocus();
  });
}

// Completes typed text to the first row that begins with it (either case)
// and runs ListMoveablesChange for that row; text that matches no row (or
// none at all) chooses no moveable, so nothing of the one before stays
// listed. After Backspace or Delete the text is not completed again, so
// deleting works as the user expects.
void PrincipalFrm::ListMoveablesTyped(const QString& typed) {
  int row = -1;
  for (int i = 0; i < ListMoveables->count() && row < 0 && !typed.isEmpty(); ++i)
    if (ListMoveables->itemText(i).startsWith(typed, Qt::CaseInsensitive)) row = i;
  if (row < 0) {
    {
      const QSignalBlocker quiet(ListMoveables);
      ListMoveables->setCurrentIndex(-1);
      ListMoveables->lineEdit()->setText(typed);
    }
    if (program_.Doc.IsOpen()) ShowAnimationsOf(-1);
    return;
  }
  {
    const QSignalBlocker quiet(ListMoveables);
    ListMoveables->setCurrentIndex(row);
    if (lastKeyDeletes_) {
      ListMoveables->lineEdit()->setText(typed);
    } else {
      const int full = static_cast<int>(ListMoveables->itemText(row).size());
      ListMoveables->lineEdit()->setSelection(full, static_cast<int>(typed.size()) - full);
    }
  }
  ListMoveablesChange();
}

bool PrincipalFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) GrowForm();
  if (watched == Preview && event->type() == QEvent::Hide) {
    const QSignalBlocker quiet(PreviewAction);
    PreviewAction->setChecked(false);
  }
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    auto* list = qobject_cast<QListWidget*>(watched);
    if (list && list->count() > 0 && SelectedRow(list) < 0 &&
        (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
      list->setCurrentRow(list->currentRow() >= 0 ? list->currentRow() : 0);
  }
  if (event->type() == QEvent::KeyPress && watched == ListSoundAnim) {
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return QMainWindow::eventFilter(watched, event);
    RunGuarded([&] { Button3Click(); });
    return true;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    lastKeyDeletes_ = key == Qt::Key_Backspace || key == Qt::Key_Delete;
  }
  return QMainWindow::eventFilter(watched, event);
}

// The layout above is the window at 96 DPI with an 8-point font; the form
// grows by the factor the platform's font needs.
void PrincipalFrm::ScaleLayout() {
  QFont font = this->font();
  font.setPointSizeF(8.0);
  setFont(font);
  // The frame count label widens with its text; keep a three-digit count
  // inside its group.
  layout_.Need(QFontMetrics(font).horizontalAdvance("Num Frames in Animation: 999") + 16, 153);
  // Children of the tab strip are placed on its page, which starts below
  // the strip's tabs.
  const int frame = TabControl1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  layout_.Apply(layout_.FitFactor(font, *style(), logicalDpiY()), QPoint(frame, TabControl1->tabBar()->sizeHint().height() + frame));
  GroupBox2->raise();
  GroupBox5->raise();
  // The first size is the layout's; the window may grow from there, and the
  // form grows with it. The form is never smaller than the layout.
  formSize_ = QSize(layout_.Px(kClientWidth), layout_.Px(kClientHeight));
  client_->setMinimumSize(formSize_);
  baseSize_ = QSize(formSize_.width(), formSize_.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  setMinimumSize(baseSize_);
  resize(baseSize_);
}

// The window lies inside the room it is given (the screen's available
// area): a size restored from a larger screen, or a layout scaled past the
// screen, is cut to fit, the form then scrolling, and the window is moved
// so that its title bar and menus can be reached.
void PrincipalFrm::FitToScreen(const QRect& room) {
  if (room.isEmpty()) return;
  // The frame the window manager adds, once the window has one.
  const QRect inner = geometry(), outer = frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QSize most = room.size().shrunkBy(frame).expandedTo(QSize(1, 1));
  setMinimumSize(baseSize_.boundedTo(most));
  if (isMaximized() || isFullScreen()) return;
  QRect g(inner.topLeft(), inner.size().boundedTo(most));
  g.moveLeft(std::clamp(g.left(), room.left() + frame.left(), room.right() + 1 - frame.right() - g.width()));
  g.moveTop(std::clamp(g.top(), room.top() + frame.top(), room.bottom() + 1 - frame.bottom() - g.height()));
  setGeometry(g);
}

// What a control takes of the room the window gains over its first size,
// as shares of the extra width (dx) and height (dy): the three columns
// (moveables and animations, commands, level sounds) each widen by a third,
// the lists and the timeline lengthen, and what lies below a list moves
// down with its end. Buttons and fields keep their size.
void PrincipalFrm::SetGrowth() {
  constexpr double third = 1.0 / 3, sixth = 1.0 / 6;
  const std::pair<QWidget*, Growth> table[] = {
      {TabControl1, {0, 0, 1, 1}},
      {GroupBox1, {0, 0, third, 0}},
      {ListMoveables, {0, 0, third, 0}},
      {GroupBox3, {third, 0, third, 1}},
      {ListSoundAnim, {0, 0, third, 1}},
      {GroupBox4, {0, 1, 0, 0}},
      {Edit1, {0, 1, 0, 0}},
      {Button5, {sixth, 1, 0, 0}},
      {Button1, {2 * third, 0, 0, 0}},
      {Button2, {2 * third, 0, 0, 0}},
      {Button3, {2 * third, 0, 0, 0}},
      {GroupBox2, {0, 0, third, 1}},
      {ListAnim, {0, 0, third, 1}},
      {GroupBox5, {2 * third, 0, third, 1}},
      {ListBox1, {0, 0, third, 1}},
      {SoundIdLabel, {0, 1, 0, 0}},
      {SoundIdField, {0, 1, 0, 0}},
      {Button4, {sixth, 1, 0, 0}},
      {SoundInfo, {2 * third, 1, third, 0}},
      {TimelineMoveablesBox, {0, 0, third, 0}},
      {TimelineMoveables, {0, 0, third, 0}},
      // The timeline takes the page's width beside the animation list; the
      // uses and the problems, level-wide, take the whole page, one above
      // the other.
      {Timeline, {third, 0, 2 * third, 1}},
      {Review->UsesBox, {0, 0, 1, 0.5}},
      {Review->FindSound, {0, 0, third, 0}},
      {Review->ListUses, {0, 0, 1, 0.5}},
      {Review->ProblemsBox, {0, 0.5, 1, 0.5}},
      {Review->ListProblems, {0, 0, 1, 0.5}},
  };
  for (const auto& [widget, growth] : table) layout_.SetGrowth(widget, growth);
}

// Once shown, the window manager's frame is known: the window is fitted
// again with it, so that the title bar too lies on the screen.
void PrincipalFrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fittedShown_) return;
  fittedShown_ = true;
  QTimer::singleShot(0, this, [this] {
    if (QScreen* screen = this->screen()) FitToScreen(screen->availableGeometry());
  });
}

void PrincipalFrm::GrowForm() {
  layout_.Grow(std::max(0, client_->width() - formSize_.width()), std::max(0, client_->height() - formSize_.height()));
}

// ---------------------------------------------------------------------------
// Start-up and the File menu.

void PrincipalFrm::FormCreate() {
  setWindowTitle(kWindowCaption);
  EditMenuView({});
  UpdateButtons();
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) move(screen->availableGeometry().center() - rect().center());
  // What the last run left: the window's size and place, the tab, the
  // recent levels and the folders last used; all of it on this screen.
  const std::unique_ptr<QSettings> settings = Settings();
  if (settings->contains("window/geometry")) restoreGeometry(settings->value("window/geometry").toByteArray());
  if (screen) FitToScreen(screen->availableGeometry());
  TabControl1->setCurrentIndex(std::clamp(settings->value("window/tab", 0).toInt(), 0, TabControl1->count() - 1));
  recent_ = settings->value("recent/levels").toStringList();
  levelFolder_ = settings->value("folders/levels").toString();
  bankFolder_ = settings->value("folders/banks").toString();
  RefreshRecentMenu();
}

std::unique_ptr<QSettings> PrincipalFrm::Settings() const {
  if (program_.SettingsFile.empty()) return std::make_unique<QSettings>("Quorvane", "Halvesk");
  return std::make_unique<QSettings>(PathText(program_.SettingsFile), QSettings::IniFormat);
}

// A level opened or saved under a name goes to the top of the recent levels.
void PrincipalFrm::RememberLevel(const std::string& path) {
  const QString level = PathText(path);
  recent_.removeAll(level);
  recent_.prepend(level);
  while (recent_.size() > kRecentLevels) recent_.removeLast();
  levelFolder_ = PathText(FolderOf(path));
  RefreshRecentMenu();
  // Written a moment later, not in the way of the level appearing; closing
  // the window writes them in any case.
  if (!settingsTimer_) {
    settingsTimer_ = new QTimer(this);
    settingsTimer_->setSingleShot(true);
    settingsTimer_->setInterval(1000);
    connect(settingsTimer_, &QTimer::timeout, this, [this] { RunGuarded([&] { RememberSettings(); }); });
  }
  settingsTimer_->start();
}

void PrincipalFrm::RememberSettings() {
  const std::unique_ptr<QSettings> settings = Settings();
  settings->setValue("window/geometry", saveGeometry());
  settings->setValue("window/tab", TabControl1->currentIndex());
  settings->setValue("recent/levels", recent_);
  settings->setValue("folders/levels", levelFolder_);
  settings->setValue("folders/banks", bankFolder_);
}

// File, Recent Levels: the last levels opened, newest first.
void PrincipalFrm::RefreshRecentMenu() {
  RecentMenu->clear();
  for (int i = 0; i < recent_.size(); ++i) {
    const QString path = recent_[i];
    QAction* open = RecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(path));
    connect(open, &QAction::triggered, this, [this, path] { RunGuarded([&] { OpenRecent(path); }); });
  }
  RecentMenu->setEnabled(!recent_.isEmpty());
}

void PrincipalFrm::OpenRecent(const QString& path) {
  const std::string file = PathBytes(path);
  if (!FileExists(file)) {
    recent_.removeAll(path);
    RefreshRecentMenu();
    RememberSettings();
    prompts_.Message(file + " is no longer there: it is taken off the recent levels.", kApplicationTitle, MsgIcon::Warning);
    return;
  }
  if (!ConfirmDiscard()) return;
  OpenLevel(file);
}

std::optional<std::string> PrincipalFrm::ChooseFile(const char* filter, const char* title, const std::string& folder) {
  // The dialog starts empty: no file name is carried over from the last
  // time it was shown (pressing Enter must not open the level as a bank).
  // One open dialog shared by both Open commands, which set its filter and
  // title each time. It does not insist that the chosen file exists. The
  // dialogs are built when first needed: one costs more than the rest of the
  // window.
  if (!OpenDialog1) {
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setOption(QFileDialog::HideNameFilterDetails, true);
  }
  if (!folder.empty()) OpenDialog1->setDirectory(PathText(folder));
  OpenDialog1->selectFile(QString());
  if (auto* name = OpenDialog1->findChild<QLineEdit*>("fileNameEdit")) name->clear();
  OpenDialog1->setNameFilter(Q(QtNameFilter(filter)));
  OpenDialog1->setWindowTitle(title);
  return prompts_.ChooseFile(*OpenDialog1);
}

bool PrincipalFrm::ConfirmDiscard() {
  const LevelDocument& doc = program_.Doc;
  // Only a level that Save can write has changes to lose.
  if (!doc.Unsaved()) return true;
  switch (prompts_.Ask("Save changes to " + doc.Path() + "?", kApplicationTitle)) {
    case Answer::Yes: return SaveCurrentLevel();  // a failed save raises, and the caller stops
    case Answer::No: return true;
    case Answer::Cancel: return false;
  }
  return false;
}

void PrincipalFrm::OpenTR1Click() {
  if (!ConfirmDiscard()) return;
  const std::string folder = program_.Doc.IsOpen() ? FolderOf(program_.Doc.Path()) : PathBytes(levelFolder_);
  if (std::optional<std::string> path = ChooseFile(kLevelFilter, kLevelTitle, folder))
    OpenLevel(*path);
}

void PrincipalFrm::OpenLevel(const std::string& path) {
  // A save that was killed while it wrote the level in place left the
  // level's previous content beside it: say so before reading what may be
  // a torn file, and leave both for the user to compare.
  // Edits of this level that an earlier run kept, before the file itself.
  if (OfferRecoveries(path)) return;
  const std::vector<std::string> backups = InterruptedSaveBackups(path);
  if (!backups.empty()) {
    std::string list;
    for (const std::string& b : backups) list += "\n" + b;
    prompts_.Message("A save of " + path +
                         " did not finish (the program was ended, or the power failed, while it was writing).\n"
                         "The level's content from before that save is kept in:" +
                         list + "\nHalvesk leaves both files as they are: compare them and keep the one you want.",
                     kApplicationTitle, MsgIcon::Warning);
  }
  // The window opens a level to write it back: on Windows the read-only,
  // hidden and system attributes, which would stop the save, are cleared
  // (on POSIX nothing about the file changes).
  ClearFileAttributes(path);
  // An error here (the file cannot be read, its container is damaged) and a
  // refused file leave the record, the lists, LevelPath, the history and
  // the saved mark as they were.
  if (const std::optional<LevelDocument::Refused> refused = program_.Doc.Open(path)) {
    // A file of no PC level (a PlayStation level, any other file) is told
    // under the program's name, as every other error is.
    const RefusalMessage message = MessageFor(refused->Why);
    prompts_.Message(refused->Text, refused->Why == Refusal::TexturesOnly ? message.Caption : kApplicationTitle, message.Icon);
    return;
  }
  // The views have filled themselves from the document's report; the next
  // step is choosing a moveable: the keyboard starts there.
  ListMoveables->setFocus();
  RememberLevel(path);
  // A damaged catalogue still leaves the moveables listed, with the names
  // it gave before the damage; its error is shown once the lists are filled.
  if (namesError_) std::rethrow_exception(std::exchange(namesError_, nullptr));
}

void PrincipalFrm::OpenSFX1Click() {
  const WindowState& w = program_.Window;
  // The dialog starts in the folder of the last bank, or of the level.
  std::string folder = FolderOf(w.SfxPath.empty() ? program_.Doc.Path() : w.SfxPath);
  if (w.SfxPath.empty() && !bankFolder_.isEmpty()) folder = PathBytes(bankFolder_);
  if (std::optional<std::string> path = ChooseFile(kSfxFilter, kSfxTitle, folder)) OpenSfx(*path);
}

void PrincipalFrm::OpenSfx(const std::string& path) {
  // A bank that cannot be opened (missing, not a bank) leaves the open one
  // as it was.
  SfxIndex index;
  IndexSfxFile(index, path);
  program_.Sfx = index;
  program_.Window.SfxPath = path;
  bankFolder_ = PathText(FolderOf(path));
  RememberSettings();
}

void PrincipalFrm::Guardar_TRClick() { SaveCurrentLevel(); }

// File, Save As: the level written to another file, which it then is.
namespace {
// The extension a level of this game is saved with: the one its file has,
// when it is a level's (.phd, .tr2, .tub, in any case), else its game's.
std::string LevelExtension(const std::string& path, int game) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string ending = name.substr(dot);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".phd" || ending == ".tr2" || ending == ".tub") return name.substr(dot);
  }
  return game == 1 ? ".phd" : ".tr2";
}
}  // namespace

void PrincipalFrm::SaveAs1Click() {
  LevelDocument& doc = program_.Doc;
  if (!doc.IsOpen()) return;
  if (!SaveDialog1) {
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setOption(QFileDialog::HideNameFilterDetails, true);
  }
  SaveDialog1->setNameFilter(Q(QtNameFilter(kLevelFilter)));
  SaveDialog1->setWindowTitle("Save the level as");
  SaveDialog1->setDirectory(PathText(FolderOf(doc.Path())));
  SaveDialog1->selectFile(FileNameText(doc.Path()));
  std::optional<std::string> path = prompts_.ChooseFile(*SaveDialog1);
  if (!path) return;
  // A name typed without an extension gets the level's own, as desktop
  // editors do: the open dialog's filter would otherwise hide the file.
  if (FileNamePart(*path).find('.') == std::string::npos) *path += LevelExtension(doc.Path(), doc.GameVersion());
  const bool cameInContainer = doc.Form() == LevelForm::Container;
  TellHowSaved(doc.SaveAs(*path), cameInContainer);
  RememberLevel(*path);
}

// A dragged level is only read: the drop is taken as a copy (or a link),
// never as a move that would tell the source to delete its file.
namespace {
bool TakeAsCopyOrLink(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile()) return false;
  for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction})
    if (event->possibleActions() & action) {
      event->setDropAction(action);
      return true;
    }
  return false;
}
}  // namespace

void PrincipalFrm::dragEnterEvent(QDragEnterEvent* event) {
  if (TakeAsCopyOrLink(event)) event->accept();
}

void PrincipalFrm::dragMoveEvent(QDragMoveEvent* event) {
  if (TakeAsCopyOrLink(event)) event->accept();
}

// The drop is taken only once the level is to be opened: a folder is told
// before anything is asked, and a Cancel to the question about unsaved
// edits leaves the drop refused, so the source knows nothing was done.
void PrincipalFrm::dropEvent(QDropEvent* event) {
  if (!TakeAsCopyOrLink(event)) return;
  const std::string path = PathBytes(event->mimeData()->urls().first().toLocalFile());
  RunGuarded([&] {
    if (IsFolder(path)) {
      prompts_.Message(path + " is a folder: drop a level file (.phd, .tr2, .tub) on the window to open it.",
                       kApplicationTitle, MsgIcon::Warning);
      return;
    }
    if (!ConfirmDiscard()) return;
    event->accept();
    OpenLevel(path);
  });
}

bool PrincipalFrm::SaveCurrentLevel() {
  LevelDocument& doc = program_.Doc;
  // Nothing to save before the first level.
  if (!doc.IsOpen()) return false;
  // Another program may have written, moved or removed the file since it
  // was opened here: its change is not overwritten without asking, and only
  // what can work is offered (a file that is gone cannot be reopened).
  if (doc.ChangedOnDisk()) {
    const bool gone = !StampOf(doc.Path());
    const Answer a = prompts_.Ask(doc.Path() +
                                      (gone ? " is no longer on disk as Halvesk opened it (another program moved or removed it)."
                                              "\n\nYes: save the level there again."
                                              "\nNo: save it under another name (Save As)."
                                            : " was changed on disk by another program since Halvesk opened it."
                                              "\n\nYes: save the level as shown here over it (the other program's changes are lost)."
                                              "\nNo: reopen it from disk (the edits made here are lost).") +
                                      "\nCancel: do nothing.",
                                  kApplicationTitle);
    if (a == Answer::Cancel) return false;
    if (a == Answer::No) {
      if (gone) {
        SaveAs1Click();
        return !doc.Unsaved();
      }
      const std::string path = doc.Path();
      OpenLevel(path);
      return false;
    }
  }
  const bool cameInContainer = doc.Form() == LevelForm::Container;
  TellHowSaved(doc.Save(), cameInContainer);
  return true;
}

// What a save did that the user did not ask for: written over the file in a
// folder that takes no new file (told once a run), or a level that came in a
// ZLIB container written plain (told at that save; the level is plain after).
void PrincipalFrm::TellHowSaved(WriteWay way, bool cameInContainer) {
  WindowState& w = program_.Window;
  const std::string& path = program_.Doc.Path();
  if (way == WriteWay::InPlaceBackupInCache && !w.ToldInPlace) {
    w.ToldInPlace = true;
    prompts_.Message("The folder of " + path +
                         " does not let Halvesk create files, so the level was written over its own file, "
                         "with a copy of its previous content kept in Halvesk's cache folder until the write was done.",
                     kApplicationTitle, MsgIcon::None);
  }
  if (cameInContainer)
    prompts_.Message(path +
                         " came in a ZLIB container and was saved as a plain level: the window writes levels plain.\n\n"
                         "To keep a level in its container, make its edits with the command-line tool and its "
                         "--container option (halvesk-cli add, replace, update, delete, retarget or apply).",
                     kApplicationTitle, MsgIcon::None);
}

void PrincipalFrm::Close1Click() { close(); }

void PrincipalFrm::closeEvent(QCloseEvent* event) {
  // Ending at a request of the system: the edits are in the recovery file.
  bool mayClose = ending_;
  if (!mayClose) RunGuarded([&] { mayClose = ConfirmDiscard(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  if (!ending_) {
    // Saved, or closed without saving: nothing is left to recover.
    recoveryTimer_->stop();
    DropRecovery();
  }
  program_.Recovery.Flush();
  RememberSettings();
  // The editor ends with its main window.
  if (readme_) readme_->close();
  Preview->close();
  StopAudio();
  event->accept();
}

// ---------------------------------------------------------------------------
// Moveable, animation, command.

void PrincipalFrm::ListMoveablesChange() {
  const int r = ListMoveables->currentIndex();
  if (r < 0) return;
  ShowAnimationsOf(r);
}

// The Timeline tab's drop-down chooses as the first tab's does.
void PrincipalFrm::TimelineMoveablesChange() {
  const int r = TimelineMoveables->currentIndex();
  if (r < 0) return;
  {
    const QSignalBlocker quiet(ListMoveables);
    ListMoveables->setCurrentIndex(r);
  }
  ShowAnimationsOf(r);
}

// Moveable r's animations, and nothing of the animation shown before: its
// frame count, commands, fields and timeline are cleared.
void PrincipalFrm::ShowAnimationsOf(int r) {
  const int32_t count = AnimationCountOf(program_.Doc.Level(), r);
  program_.Editor.CurrentMoveable = r;
  {
    const QSignalBlocker quiet(TimelineMoveables);
    TimelineMoveables->setCurrentIndex(r);
  }
  program_.Editor.NumSoundCommands = 0;
  program_.Editor.FramesInAnimation = 0;
  {
    const QSignalBlocker quiet(ListAnim), quietCommands(ListSoundAnim);
    ListAnim->clear();
    ListSoundAnim->clear();
    if (count <= 0) {
      ListAnim->addItem("No Animation");
      ListAnim->setEnabled(false);
    } else {
      ListAnim->setEnabled(true);
      QStringList rows;
      rows.reserve(count);
      for (int32_t i = 1; i <= count; ++i) rows.append(Q(Format("Animation #%d", i)));
      ListAnim->addItems(rows);
    }
  }
  Label2->setText("Frames in Animation:");
  Edit1->clear();
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
  program_.Picked.ChooseMoveable(r);
}

// Each edit and play button is enabled only when it can act, and says
// what it needs when it cannot.
void PrincipalFrm::UpdateButtons() {
  const Selection& picked = program_.Picked;
  const bool animation = program_.Doc.IsOpen() && picked.Animation() >= 0;
  const int cueRow = picked.Cue();
  const bool damaged = animation && cueRow >= 0 && cueRow < program_.Editor.NumSoundCommands &&
                       static_cast<size_t>(cueRow) < program_.Editor.SoundCommands.size() &&
                       program_.Editor.SoundCommands[static_cast<size_t>(cueRow)].Damaged;
  const bool cue = animation && cueRow >= 0 && !damaged;
  const bool sound = program_.Doc.IsOpen() && picked.Sound().has_value();
  auto set = [](QPushButton* b, bool can, const char* need) {
    b->setEnabled(can);
    b->setToolTip(can ? QString() : QString(need));
  };
  const QString idProblem = program_.Doc.IsOpen() ? SoundIdProblem() : QString();
  const std::string soundNeed = idProblem.isEmpty() ? "" : idProblem.toStdString();
  set(Button1, animation && sound,
      soundNeed.empty() ? "Pick an animation, and a sound under \"Used Sounds Levels:\" or its ID, first" : soundNeed.c_str());
  const char* pickCue = damaged ? "The picked row is no cue (a damaged block): it cannot be edited" : "Pick a command first";
  set(Button2, cue && sound,
      damaged ? pickCue
              : (soundNeed.empty() ? "Pick a command, and a sound under \"Used Sounds Levels:\" or its ID, first" : soundNeed.c_str()));
  set(Button3, cue, pickCue);
  set(Button6, cue, pickCue);
  set(Button5, cue, "Pick a command first");
  set(Button4, program_.Doc.IsOpen() && picked.Sound() && !Silent(*picked.Sound()), "Pick a sound first");
  CopyCues1->setEnabled(animation);
  PasteCues1->setEnabled(animation);
}

void PrincipalFrm::ListAnimClick() {
  const int row = SelectedRow(ListAnim);
  EditorState& e = program_.Editor;
  const TR2_Nivel& level = program_.Doc.Level();
  if (row < 0 || e.CurrentMoveable < 0 || static_cast<size_t>(e.CurrentMoveable) >= level.Moveables.size()) {
    program_.Picked.ChooseAnimation(-1);
    return;
  }
  e.CurrentAnimation = row + static_cast<int32_t>(level.Moveables[static_cast<size_t>(e.CurrentMoveable)].Animation);
  ShowCommands();
  program_.Picked.ChooseAnimation(e.CurrentAnimation);
}

// The current animation's frame count and play-sound commands, collected
// afresh from the level.
void PrincipalFrm::ShowCommands() {
  EditorState& e = program_.Editor;
  const TR2_Nivel& level = program_.Doc.Level();
  e.FramesInAnimation = FrameCountOf(level, e);
  Label2->setText(Q(Format("Num Frames in Animation: %d", e.FramesInAnimation)));
  e.NumSoundCommands = CollectSoundCommands(level, e);

  QStringList rows;
  rows.reserve(e.NumSoundCommands);
  for (int32_t i = 0; i < e.NumSoundCommands; ++i) {
    const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(i)];
    rows.append(Q(CommandRowCaption(level, e.CurrentAnimation, entry)));
  }
  const QSignalBlocker quiet(ListSoundAnim);
  ListSoundAnim->clear();
  ListSoundAnim->addItems(rows);
  // A cue says its sound's name when pointed at; a cue whose sound the
  // level does not define plays nothing in the game.
  const int version = program_.Doc.GameVersion();
  for (int32_t i = 0; i < e.NumSoundCommands; ++i) {
    const int16_t id = e.SoundCommands[static_cast<size_t>(i)].SoundID;
    const std::string& name = SoundName(program_.SoundNameBook, version, id);
    QListWidgetItem* item = ListSoundAnim->item(i);
    if (e.SoundCommands[static_cast<size_t>(i)].Damaged) {
      // Words read from past the animation's declared commands: shown, so
      // that the damage is seen, and never edited.
      const QString why = Q(Format("Not a cue: the animation declares %d command", level.Animations[static_cast<size_t>(e.CurrentAnimation)].NumAnimCommands) +
                            (level.Animations[static_cast<size_t>(e.CurrentAnimation)].NumAnimCommands == 1 ? "" : "s") +
                            ", and this row was read from the damaged block past them. The game never reads it; it cannot be edited.");
      item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      item->setToolTip(why);
      item->setData(Qt::AccessibleDescriptionRole, why);
      continue;
    }
    // A frame outside the animation is never reached: the game plays
    // nothing there either.
    const int16_t shown = ShownFrame(level, e.CurrentAnimation, e.SoundCommands[static_cast<size_t>(i)].Frame);
    const bool outside = shown < 1 || shown > e.FramesInAnimation;
    if (!Silent(id) && !outside) {
      if (!name.empty()) item->setToolTip(Q(SoundCaption(program_.SoundNameBook, version, id)));
      continue;
    }
    item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    item->setForeground(Qt::red);
    std::string why;
    if (Silent(id)) why = Format("The level has no Sound # %d", id) + (name.empty() ? "" : " (" + name + ")") + ": nothing plays";
    if (outside)
      why += (why.empty() ? "" : "\n") + Format("Frame %d lies outside the animation's ", shown) +
             Format(e.FramesInAnimation == 1 ? "%d frame" : "%d frames", e.FramesInAnimation) + ": the game never plays it";
    item->setToolTip(Q(why));
    item->setData(Qt::AccessibleDescriptionRole, Q(why));
  }
}

void PrincipalFrm::ListSoundAnimClick() {
  const int row = SelectedRow(ListSoundAnim);
  program_.Picked.ChooseCue(row);
  if (SelectedRow(ListAnim) < 0) return;
  const EditorState& e = program_.Editor;
  if (row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size()) return;
  ShowCueFields(row);
  ShowWaveform(e.SoundCommands[static_cast<size_t>(row)].SoundID);
  if (!e.SoundCommands[static_cast<size_t>(row)].Damaged)
    Preview->SetFrame(ShownFrame(program_.Doc.Level(), e.CurrentAnimation, e.SoundCommands[static_cast<size_t>(row)].Frame));
}

// The picked cue's frame and condition in the fields; none picked, empty
// fields.
void PrincipalFrm::ShowCueFields(int row) {
  const EditorState& e = program_.Editor;
  if (row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size()) {
    Edit1->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    return;
  }
  const SoundCommandEntry entry = e.SoundCommands[static_cast<size_t>(row)];
  // Each change of a box runs its click handler, which unticks the other:
  // an entry with both flags ends with Water ticked and Land clear.
  CheckBox1->setChecked(static_cast<uint16_t>(entry.Land) == kLandFlag);
  CheckBox2->setChecked(static_cast<uint16_t>(entry.Water) == kWaterFlag);
  Edit1->setText(Q(Format("%d", ShownFrame(program_.Doc.Level(), e.CurrentAnimation, entry.Frame))));
}

void PrincipalFrm::FillLevelSoundList() {
  EditorState& e = program_.Editor;
  const TR2_Nivel& level = program_.Doc.Level();
  const int version = program_.Doc.GameVersion();
  QStringList rows;
  for (const int16_t id : DefinedSounds(level, version)) {
    e.RowSoundIDs[static_cast<size_t>(rows.size())] = id;
    rows.append(Q(Format("Sound #%d", id)));
  }
  SetRows(ListBox1, rows);
  // A named sound says its name when pointed at.
  for (int i = 0; i < ListBox1->count(); ++i) {
    const int16_t id = e.RowSoundIDs[static_cast<size_t>(i)];
    const std::string& name = SoundName(program_.SoundNameBook, version, id);
    ListBox1->item(i)->setToolTip(name.empty() ? QString() : Q(SoundCaption(program_.SoundNameBook, version, id)));
  }
}

// Replaces a list's rows, reusing the rows it has: a level's few hundred
// sounds are listed again on every open.
void PrincipalFrm::SetRows(QListWidget* list, const QStringList& rows) {
  list->clearSelection();
  while (list->count() > rows.size()) delete list->takeItem(list->count() - 1);
  const int common = list->count();
  for (int i = 0; i < common; ++i)
    if (list->item(i)->text() != rows[i]) list->item(i)->setText(rows[i]);
  if (rows.size() > common) list->addItems(rows.mid(common));
  list->setCurrentRow(-1, QItemSelectionModel::Clear);
}

// ---------------------------------------------------------------------------
// The edits. Each needs the current animation's row selected, so that it
// never acts on command rows left from another moveable.

Condition PrincipalFrm::ConditionFromBoxes() const {
  if (CheckBox1->isChecked()) return Condition::Land;
  if (CheckBox2->isChecked()) return Condition::Water;
  return Condition::Both;
}

// The frame typed in "Frame:", as shown (from 1). Text that is no integer
// raises (EConvertError); a frame outside the animation is refused with a
// message and gives nothing. Either way nothing has changed yet.
std::optional<int> PrincipalFrm::FrameFromField() {
  const int typed = StrToInt(Edit1->text().toStdString());
  const int32_t frames = program_.Editor.FramesInAnimation;
  switch (CheckCueFrame(program_.Doc.Level(), program_.Editor, typed)) {
    case FrameFit::Unstorable:
      // The range told is what a cue can name here: frames past the end
      // up to it are taken after a question.
      prompts_.Message(Format("Frame %d lies outside what a cue of this animation can name (", typed) +
                           Format("1 to %d", LastStorableFrame(program_.Doc.Level(), program_.Editor.CurrentAnimation)) +
                           Format("); the animation has %d frames.", frames),
                       kApplicationTitle, MsgIcon::Warning);
      return std::nullopt;
    case FrameFit::PastEnd:
      // A frame past the end is one the stored word can still hold (a
      // placeholder for an animation to be lengthened); the game never
      // reaches it, so the user says so first.
      if (prompts_.Ask(Format("Frame %d lies past the animation's last frame (", typed) +
                           Format("%d): the game never plays it, so the sound would not be heard. Use it anyway?", frames),
                       kApplicationTitle, Choices::YesCancel) != Answer::Yes)
        return std::nullopt;
      break;
    case FrameFit::Inside: break;
  }
  return typed;
}

// The picked command row was read from past its animation's declared
// commands (a damaged block): it is no cue, and no edit touches it. Says
// so when it is.
bool PrincipalFrm::DamagedRowPicked() {
  const EditorState& e = program_.Editor;
  const int row = SelectedRow(ListSoundAnim);
  if (row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size() ||
      !e.SoundCommands[static_cast<size_t>(row)].Damaged)
    return false;
  prompts_.Message("This row is not a cue: it was read from past the animation's declared commands, where its block is "
                   "damaged. The game never reads it, and Halvesk never edits it.",
                   kApplicationTitle, MsgIcon::Warning);
  return true;
}

bool PrincipalFrm::EditRefused(bool applied) {
  if (applied) return false;
  prompts_.Message(kRefusedEdit, kApplicationTitle, MsgIcon::Warning);
  return true;
}

void PrincipalFrm::Button1Click() {
  const std::optional<int16_t> sound = program_.Picked.Sound();
  if (!sound || SelectedRow(ListAnim) < 0) return;
  if (Edit1->text().isEmpty()) {
    prompts_.Message("Not a valid Frame Number", "Ooops\u00A1", MsgIcon::None);
    return;
  }
  const std::optional<int> frame = FrameFromField();
  if (!frame) return;
  const std::string label = Format("Add Sound # %d Frame: %d", *sound, *frame);
  const int game = program_.Doc.GameVersion();
  if (EditRefused(RecordEdit(label, [&](TR2_Nivel& l) { return AddCue(l, program_.Editor, game, *frame, *sound, ConditionFromBoxes()); })))
    return;
  // The new cue is the picked one, in view: it follows the animation's
  // other cues (before any damaged rows), and its fields show what was
  // just typed and ticked.
  const EditorState& e = program_.Editor;
  int added = -1;
  for (int32_t i = 0; i < e.NumSoundCommands && static_cast<size_t>(i) < e.SoundCommands.size(); ++i)
    if (!e.SoundCommands[static_cast<size_t>(i)].Damaged) added = i;
  if (added >= 0 && added < ListSoundAnim->count()) {
    ListSoundAnim->setCurrentRow(added);
    ListSoundAnim->scrollToItem(ListSoundAnim->currentItem());
  }
}

void PrincipalFrm::Button2Click() {
  const int commandRow = SelectedRow(ListSoundAnim);
  const std::optional<int16_t> sound = program_.Picked.Sound();
  if (commandRow < 0 || !sound || SelectedRow(ListAnim) < 0 || DamagedRowPicked()) return;
  const EditorState& e = program_.Editor;
  std::string label = Format("Replace Sound # %d", *sound);
  if (commandRow < e.NumSoundCommands)
    label += Format(" Frame: %d", ShownFrame(program_.Doc.Level(), e.CurrentAnimation, e.SoundCommands[static_cast<size_t>(commandRow)].Frame));
  const int game = program_.Doc.GameVersion();
  EditRefused(RecordEdit(label, [&](TR2_Nivel& l) { return ReplaceCue(l, e, game, commandRow, *sound, ConditionFromBoxes()); }));
}

void PrincipalFrm::Button3Click() {
  const int commandRow = SelectedRow(ListSoundAnim);
  if (commandRow < 0 || SelectedRow(ListAnim) < 0 || DamagedRowPicked()) return;
  const EditorState& e = program_.Editor;
  std::string label = "Delete Sound";
  if (commandRow < e.NumSoundCommands) {
    const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(commandRow)];
    label = Format("Delete Sound # %d Frame: %d", entry.SoundID, ShownFrame(program_.Doc.Level(), e.CurrentAnimation, entry.Frame));
  }
  EditRefused(RecordEdit(label, [&](TR2_Nivel& l) { return DeleteSoundCommand(l, program_.Editor, commandRow); }));
}

void PrincipalFrm::Button6Click() {
  const int commandRow = SelectedRow(ListSoundAnim);
  const EditorState& e = program_.Editor;
  if (commandRow < 0 || SelectedRow(ListAnim) < 0 || commandRow >= e.NumSoundCommands || DamagedRowPicked()) return;
  // The frame is checked before anything changes: Update Changes stores
  // the word and the frame together, or neither.
  const std::optional<int> frame = FrameFromField();
  if (!frame) return;
  const std::string label =
      Format("Update Sound # %d Frame: ", e.SoundCommands[static_cast<size_t>(commandRow)].SoundID) + Edit1->text().toStdString();
  EditRefused(RecordEdit(label, [&](TR2_Nivel& l) { return UpdateCue(l, e, commandRow, *frame, ConditionFromBoxes()); }));
}

void PrincipalFrm::CheckBox1Click() {
  if (CheckBox1->isChecked()) CheckBox2->setChecked(false);
}

void PrincipalFrm::CheckBox2Click() {
  if (CheckBox2->isChecked()) CheckBox1->setChecked(false);
}

// ---------------------------------------------------------------------------
// Playing.

bool PrincipalFrm::BankMissing() {
  if (program_.Doc.GameVersion() <= 1 || !program_.Window.SfxPath.empty()) return false;
  prompts_.Message(std::string("For Tr2 and Tr3 you need Open a SFX File\n\n") + kNoBankHint, "Oops\u00A1", MsgIcon::None);
  return true;
}

void PrincipalFrm::Play(int16_t soundId) {
  const LevelDocument& doc = program_.Doc;
  // The sound plays on while the window goes on; a second Play stops it.
  PlaySoundId({doc.Level(), doc.GameVersion(), doc.Path(), program_.Window.SfxPath, program_.Sfx}, soundId, PlayMode::Start);
}

void PrincipalFrm::Button5Click() {
  if (BankMissing()) return;
  const int row = SelectedRow(ListSoundAnim);
  const EditorState& e = program_.Editor;
  if (row < 0 || row >= e.NumSoundCommands) return;
  Play(e.SoundCommands[static_cast<size_t>(row)].SoundID);
}

void PrincipalFrm::Button4Click() {
  if (BankMissing()) return;
  const int row = SelectedRow(ListBox1);
  if (row < 0) return;
  Play(program_.Editor.RowSoundIDs[static_cast<size_t>(row)]);
}

// ---------------------------------------------------------------------------
// Undo and redo.

bool PrincipalFrm::RecordEdit(const std::string& label, const std::function<bool(TR2_Nivel&)>& edit) {
  return program_.Doc.Edit(InContext(label), program_.Editor.CurrentAnimation, edit);
}

// An edit's label with where it was made, so that Undo and Redo name the
// moveable and animation they will change: "Add Sound # 12 Frame: 3 (Lara,
// Animation #98)".
std::string PrincipalFrm::InContext(const std::string& label) const {
  const int row = SelectedRow(ListAnim);
  if (row < 0) return label;
  return label + " (" + MoveableText(program_.Editor.CurrentMoveable).toStdString() + ", " + Format("Animation #%d", row + 1) + ")";
}

// Undo and redo bring the animation they changed into view.
void PrincipalFrm::Undo1Click() { BringIntoView(program_.Doc.Undo()); }

void PrincipalFrm::Redo1Click() { BringIntoView(program_.Doc.Redo()); }

// Shows level animation `animation` under the moveable it belongs to.
void PrincipalFrm::BringIntoView(int32_t animation) {
  const TR2_Nivel& level = program_.Doc.Level();
  if (animation < 0 || (animation == program_.Editor.CurrentAnimation && SelectedRow(ListAnim) >= 0)) return;
  for (uint32_t m = 0; m < level.NumMoveables && m < level.Moveables.size(); ++m) {
    const int32_t count = AnimationCountOf(level, static_cast<int32_t>(m));
    const int32_t first = level.Moveables[m].Animation;
    if (count <= 0 || animation < first || animation >= first + count) continue;
    if (ListMoveables->currentIndex() != static_cast<int>(m)) {
      const QSignalBlocker quiet(ListMoveables);
      ListMoveables->setCurrentIndex(static_cast<int>(m));
      ShowAnimationsOf(static_cast<int>(m));
    }
    ListAnim->setCurrentRow(animation - first);
    ListAnim->scrollToItem(ListAnim->currentItem());
    return;
  }
}

// ---------------------------------------------------------------------------
// The views, each refreshed from the document's change reports.

void PrincipalFrm::ConnectViews() {
  auto view = [this](void (PrincipalFrm::*refresh)(const DocumentChange&)) {
    connect(docSignal_, &DocumentSignal::Changed, this,
            [this, refresh](const DocumentChange& change) { RunGuarded([&] { (this->*refresh)(change); }); });
  };
  // In this order: the timeline's markers are the command list's rows.
  view(&PrincipalFrm::MoveablesView);
  view(&PrincipalFrm::LevelSoundsView);
  view(&PrincipalFrm::CommandsView);
  view(&PrincipalFrm::MarkersView);
  view(&PrincipalFrm::EditMenuView);
  view(&PrincipalFrm::TitleView);
  view(&PrincipalFrm::RecoveryView);

  // The edit and play buttons follow what is chosen, and so does the
  // timeline: the chosen animation's cues, the chosen cue picked.
  connect(selectionSignal_, &SelectionSignal::Changed, this, [this] { RunGuarded([&] { UpdateButtons(); }); });
  connect(selectionSignal_, &SelectionSignal::Changed, this, [this](Selection::Part part) {
    RunGuarded([&] {
      if (part == Selection::Part::Cue) Timeline->SetSelectedRow(program_.Picked.Cue());
      if (part == Selection::Part::Moveable || part == Selection::Part::Animation) RefreshTimeline();
    });
  });
}

// "FILE[*] — Halvesk v1.0 by Quorvane": the file's name, and the desktop's
// own mark for unsaved changes.
void PrincipalFrm::TitleView(const DocumentChange&) {
  const LevelDocument& doc = program_.Doc;
  // Save and Save As have something to write once a level is open.
  Guardar_TR->setEnabled(doc.IsOpen());
  SaveAs1->setEnabled(doc.IsOpen());
  if (!doc.IsOpen()) {
    setWindowTitle(kWindowCaption);
    return;
  }
  const QString file = FileNameText(doc.Path());
  setWindowTitle(file + "[*] \u2014 " + kWindowCaption);
  setWindowModified(doc.Unsaved());
}

// Another level: its moveables by name (from the catalogue of its game),
// nothing chosen below them yet, and the bank menu as its game needs.
// What the views read besides the level, made ready once a level is read
// and before they are told: its game's moveable names and the sound names.
// A damaged file still leaves the names read before the damage; its error
// is shown once the lists are filled.
void PrincipalFrm::PrepareNames(int version) {
  try {
    program_.Names.Load(program_.DataFolder + "trresources.lst", version);
  } catch (...) {
    namesError_ = std::current_exception();
  }
  // The sound names are read again only when their file changed: opening
  // level after level stays quick.
  const std::string soundNames = program_.DataFolder + "soundnames.lst";
  if (const std::optional<FileStamp> stamp = StampOf(soundNames); !stamp || stamp != program_.Window.SoundNamesStamp) {
    try {
      program_.SoundNameBook = LoadSoundNames(soundNames);
      program_.Window.SoundNamesStamp = stamp;
    } catch (...) {
      program_.SoundNameBook = {};
      program_.Window.SoundNamesStamp.reset();
      if (!namesError_) namesError_ = std::current_exception();
    }
  }
}

void PrincipalFrm::MoveablesView(const DocumentChange& change) {
  if (change.What != DocumentChange::Kind::Opened) return;
  OpenSFX1->setEnabled(program_.Doc.GameVersion() != 1);
  QStringList rows;
  const TR2_Nivel& level = program_.Doc.Level();
  rows.reserve(static_cast<int>(level.Moveables.size()));
  for (uint32_t m = 0; m < level.NumMoveables && m < level.Moveables.size(); ++m)
    rows.append(MoveableText(static_cast<int32_t>(m)));
  {
    const QSignalBlocker quiet(ListMoveables);
    moveableRows_->setStringList(rows);
    ListMoveables->setCurrentIndex(rows.isEmpty() ? -1 : 0);
    // What the user types next replaces the name rather than extending it.
    ListMoveables->lineEdit()->selectAll();
  }
  // The drop-down shows the first moveable: its animations are listed.
  ShowAnimationsOf(rows.isEmpty() ? -1 : 0);
}

void PrincipalFrm::LevelSoundsView(const DocumentChange& change) {
  if (change.What != DocumentChange::Kind::Opened) return;
  SoundIdField->clear();
  program_.Picked.ChooseSound(std::nullopt);
  SoundInfo->clear();
  SoundInfo->setToolTip(QString());
  FillLevelSoundList();
  UpdateButtons();
}

// The current animation's commands: emptied for another level; collected
// again after any change of cues, since an edit in another animation moves
// the words of this one too.
void PrincipalFrm::CommandsView(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;  // the level is as it was
  program_.Editor.CommandsCurrent = false;
  if (change.What == DocumentChange::Kind::Opened) {
    const QSignalBlocker quiet(ListSoundAnim);
    ListSoundAnim->clear();
    return;
  }
  if (change.What != DocumentChange::Kind::Cues || SelectedRow(ListAnim) < 0) return;
  // The picked cue stays picked where it still exists (after a Delete, the
  // cue that followed it), and the fields show that cue as stored now.
  const int picked = SelectedRow(ListSoundAnim);
  ShowCommands();
  if (picked >= 0 && picked < ListSoundAnim->count()) {
    const QSignalBlocker quiet(ListSoundAnim);
    ListSoundAnim->setCurrentRow(picked);
  }
  if (picked >= 0) ShowCueFields(SelectedRow(ListSoundAnim));
  program_.Picked.ChooseCue(SelectedRow(ListSoundAnim));
  UpdateButtons();
}

void PrincipalFrm::MarkersView(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;
  if (change.What == DocumentChange::Kind::Opened) ++levelSerial_;
  RefreshTimeline();
  if (change.What == DocumentChange::Kind::Opened) Timeline->SetWaveform({}, QString());
}

void PrincipalFrm::EditMenuView(const DocumentChange&) {
  const EditHistory& h = program_.Doc.History();
  Undo1->setEnabled(h.CanUndo());
  Redo1->setEnabled(h.CanRedo());
  Undo1->setText(h.CanUndo() ? Q("&Undo " + h.UndoLabel()) : QString("&Undo"));
  Redo1->setText(h.CanRedo() ? Q("&Redo " + h.RedoLabel()) : QString("&Redo"));
  Retarget1->setEnabled(program_.Doc.IsOpen());
}

// ---------------------------------------------------------------------------
// The Timeline tab, the waveform and the status line.

// Moveable m as the lists show it: its catalogue name, or "Object N"; read
// from the level and the catalogue, never from another list's rows.
QString PrincipalFrm::MoveableText(int32_t m) const { return halvesk::MoveableText(program_, m); }

bool PrincipalFrm::Silent(int16_t soundId) const { return !SoundDefined(program_.Doc.Level(), program_.Doc.GameVersion(), soundId); }

void PrincipalFrm::RefreshTimeline() {
  const EditorState& e = program_.Editor;
  const TR2_Nivel& level = program_.Doc.Level();
  if (program_.Picked.Animation() < 0 || !program_.Doc.IsOpen()) {
    Timeline->SetAnimation(0, {}, {});
    RefreshPreview();
    return;
  }
  // The markers are the animation's cues as collected, each keyed by its
  // command row; the walk adds the commands it steps over, as ticks.
  std::vector<TimelineMarker> markers;
  for (int32_t i = 0; i < e.NumSoundCommands && static_cast<size_t>(i) < e.SoundCommands.size(); ++i) {
    const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(i)];
    if (entry.Damaged) continue;  // no cue the game plays
    markers.push_back({i, ShownFrame(level, e.CurrentAnimation, entry.Frame), ConditionOf(entry), Silent(entry.SoundID),
                       Q(CommandRowCaption(level, e.CurrentAnimation, entry)), entry.SoundID,
                       Q(SoundName(program_.SoundNameBook, program_.Doc.GameVersion(), entry.SoundID))});
  }
  std::vector<TimelineTick> ticks;
  for (const BlockCommand& b : WalkAnimationBlock(level, e.CurrentAnimation))
    if (!b.Listed) ticks.push_back({b.HasFrame ? ShownFrame(level, e.CurrentAnimation, b.Frame) : 0, b.Opcode});
  Timeline->SetAnimation(e.FramesInAnimation, std::move(markers), std::move(ticks));
  Timeline->SetSelectedRow(program_.Picked.Cue());
  RefreshPreview();
}

// ---------------------------------------------------------------------------
// The preview: the chosen moveable posed, its animation played with its cues.

void PrincipalFrm::CreatePreview() {
  Preview = new PreviewWindow(this);
  connect(PreviewAction, &QAction::toggled, this, [this](bool on) { Preview->setVisible(on); });
  // Closing the preview's window unticks View, Preview.
  Preview->installEventFilter(this);
  Preview->FrameShown = [this](int frame) { Timeline->SetPlayhead(frame); };
  Preview->FrameReached = [this](int frame) { RunGuarded([&] { PreviewFrameReached(frame); }); };
  Preview->PlayingChanged = [this](bool playing) {
    // TR2 and TR3 play their cues from the bank. Without one the animation
    // plays on in silence, and the preview's own line says why: a box here
    // would hold the playback until answered.
    const bool silent = playing && program_.Doc.GameVersion() > 1 && program_.Window.SfxPath.empty();
    Preview->SetNote(silent ? QString(kNoBankNote) : QString());
  };
  Timeline->FramePicked = [this](int frame) { Preview->SetFrame(frame); };
}

void PrincipalFrm::RefreshPreview() {
  const EditorState& e = program_.Editor;
  if (!program_.Doc.IsOpen() || program_.Picked.Animation() < 0) {
    Preview->SetSubject(nullptr, Game::TR1, -1, -1, levelSerial_);
    return;
  }
  Preview->SetSubject(&program_.Doc.Level(), *GameOf(program_.Doc.GameVersion()), e.CurrentMoveable, e.CurrentAnimation,
                      levelSerial_);
  Timeline->SetPlayhead(Preview->FrameCount() > 0 ? Preview->Frame() : 0);
}

// Each cue of the frame reached whose condition fits Land or Water, heard
// over the others still playing.
void PrincipalFrm::PreviewFrameReached(int frame) {
  const LevelDocument& doc = program_.Doc;
  if (!doc.IsOpen() || (doc.GameVersion() > 1 && program_.Window.SfxPath.empty())) return;
  for (const int16_t sound : SoundsAtFrame(doc.Level(), program_.Editor, frame, Preview->Where()))
    PlaySoundId({doc.Level(), doc.GameVersion(), doc.Path(), program_.Window.SfxPath, program_.Sfx}, sound, PlayMode::Mix);
}

void PrincipalFrm::ListBox1Click() {
  const int row = SelectedRow(ListBox1);
  if (row < 0) return;
  const int16_t id = program_.Editor.RowSoundIDs[static_cast<size_t>(row)];
  SoundIdField->setText(QString::number(id));
  SoundIdField->setToolTip(QString());
  program_.Picked.ChooseSound(id);
  UpdateButtons();  // the field's own problem, if it had one, is gone
  ShowWaveform(id);
}

// The sound Add and Replace use: the ID typed under the level sound list,
// which picking a row there fills in; nothing while the field holds no
// sound of the game.
std::optional<int16_t> PrincipalFrm::PickedSound() const {
  bool ok = false;
  const int id = SoundIdField->text().trimmed().toInt(&ok);
  if (!ok || !SoundIdInRange(program_.Doc.GameVersion(), id)) return std::nullopt;
  return static_cast<int16_t>(id);
}

// What is wrong with the text typed under "Sound ID:", or nothing when it
// is empty or names a sound of the game.
QString PrincipalFrm::SoundIdProblem() const {
  const QString text = SoundIdField->text().trimmed();
  if (text.isEmpty() || PickedSound()) return QString();
  const QString past = SoundNumberProblem(text, program_.Doc.GameVersion());
  if (!past.isEmpty()) return past;
  return QString("\"%1\" is no sound ID: type a whole number from 0 to %2").arg(text).arg(SoundIdCount(program_.Doc.GameVersion()) - 1);
}

QString SoundNumberProblem(const QString& typed, int gameVersion) {
  QString text = typed.trimmed();
  if (text.startsWith("Sound", Qt::CaseInsensitive)) text = text.mid(5).trimmed();
  if (text.startsWith('#')) text = text.mid(1).trimmed();
  bool ok = false;
  const qlonglong id = text.section(':', 0, 0).trimmed().toLongLong(&ok);
  if (!ok || SoundIdInRange(gameVersion, id)) return QString();
  return QString("Sound #%1 lies past TR%2's sound map (0 to %3)").arg(id).arg(gameVersion).arg(SoundIdCount(gameVersion) - 1);
}

// A typed ID picks its row when the level defines the sound, and no row
// when it does not; an ID the game has no room for is told where it was
// typed, and no other sound's line stays under the list.
void PrincipalFrm::SoundIdFieldChange() {
  const std::optional<int16_t> id = PickedSound();
  if (const QString problem = SoundIdProblem(); !problem.isEmpty()) {
    {
      const QSignalBlocker quiet(ListBox1);
      ListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
    }
    SoundIdField->setToolTip(problem);
    SoundInfo->setText(problem);
    SoundInfo->setToolTip(problem);
    Timeline->SetWaveform({}, QString());
    program_.Picked.ChooseSound(std::nullopt);
    UpdateButtons();  // the buttons say what is wrong with the text typed
    return;
  }
  int row = -1;
  for (int i = 0; id && i < ListBox1->count() && row < 0; ++i)
    if (program_.Editor.RowSoundIDs[static_cast<size_t>(i)] == *id) row = i;
  {
    const QSignalBlocker quiet(ListBox1);
    if (row >= 0) {
      ListBox1->setCurrentRow(row);
      ListBox1->scrollToItem(ListBox1->item(row));
    } else {
      ListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
    }
  }
  SoundIdField->setToolTip(id && row < 0 ? Q(Format("The level does not define Sound #%d: a cue of it is silent", *id)) : QString());
  if (id) ShowWaveform(*id);
  program_.Picked.ChooseSound(id);
  UpdateButtons();  // the buttons say what is wrong with the text typed
}

// The timeline's waveform of sound id, from the level (TR1) or the bank.
void PrincipalFrm::ShowWaveform(int16_t id) {
  const WindowState& w = program_.Window;
  const LevelDocument& doc = program_.Doc;
  const std::string name = SoundCaption(program_.SoundNameBook, doc.GameVersion(), id);
  if (doc.GameVersion() > 1 && w.SfxPath.empty()) {
    Timeline->SetWaveform({}, Q(name + " \u00B7 open a SFX file to see it"));
    SoundInfo->setText(Q(name));
    SoundInfo->setToolTip(SoundInfo->text());
    return;
  }
  const SoundWaveform wave = ReadSoundWaveform({doc.Level(), doc.GameVersion(), doc.Path(), w.SfxPath, program_.Sfx}, id);
  std::vector<TimelineView::WaveSample> samples;
  int unreadable = 0;
  for (size_t k = 0; k < wave.Samples.size(); ++k) {
    samples.push_back({wave.Samples[k].Values, wave.Samples[k].Seconds()});
    if (!wave.Why[k].empty()) ++unreadable;
  }
  char details[160];
  std::snprintf(details, sizeof details, " \u00B7 %zu sample%s \u00B7 %.2f s%s", samples.size(), samples.size() == 1 ? "" : "s",
                wave.Seconds(), unreadable ? " \u00B7 some samples cannot be read" : "");
  // The same line under the level sound list and over the waveform.
  SoundInfo->setText(Q(name + details));
  SoundInfo->setToolTip(SoundInfo->text());
  Timeline->SetWaveform(std::move(samples), SoundInfo->text());
}

void PrincipalFrm::TimelineRowPicked(int row) {
  if (row < 0 || row >= ListSoundAnim->count()) return;
  ListSoundAnim->setCurrentRow(row);
}

// Dragging a cue to another frame is an Update Changes of that cue with its
// word as it is and the new frame.
void PrincipalFrm::TimelineMarkerMoved(int row, int frame, bool byKey) {
  const EditorState& e = program_.Editor;
  // Nothing moves where the timeline draws no frame.
  if (SelectedRow(ListAnim) < 0 || row < 0 || row >= e.NumSoundCommands || e.FramesInAnimation <= 0) return;
  const std::string label = Format("Update Sound # %d Frame: %d", e.SoundCommands[static_cast<size_t>(row)].SoundID, frame);
  // A run of Shift+arrow moves of one cue is one step to undo.
  const std::string mergeKey = byKey ? Format("move %d:", e.CurrentAnimation) + std::to_string(row) : std::string();
  if (EditRefused(program_.Doc.Edit(InContext(label), e.CurrentAnimation, [&](TR2_Nivel& l) { return UpdateCue(l, e, row, frame, std::nullopt); },
                                    mergeKey)))
    return;
  ListSoundAnim->setCurrentRow(row);
}

void PrincipalFrm::TimelineRowPlayed(int row) {
  if (BankMissing()) return;
  const EditorState& e = program_.Editor;
  if (row < 0 || row >= e.NumSoundCommands) return;
  Play(e.SoundCommands[static_cast<size_t>(row)].SoundID);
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
