// The window's view of the whole level: the "Uses and Problems" tab (every
// cue that plays one sound, found by picking it or typing it; every cue and
// block lint would report) and Edit, Retarget sound. Each list refreshes
// itself from the document's change reports; a double-click brings its cue
// up in the main lists.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "anim/cue_apply.h"
#include "anim/cue_review.h"
#include "catalogue/sound_names.h"
#include "ui/application.h"
#include "ui/principal.h"

namespace halvesk {
namespace {

// "Sound #17", "#17", "17" or "Sound #17: its name": the sound ID; text
// without a number names the first sound of choices whose row holds it
// ("footstep"); nothing else is a sound.
std::optional<int16_t> SoundOfText(QString text, int gameVersion, const QComboBox* choices = nullptr) {
  text = text.trimmed();
  if (text.startsWith("Sound", Qt::CaseInsensitive)) text = text.mid(5).trimmed();
  if (text.startsWith('#')) text = text.mid(1).trimmed();
  const QString number = text.section(':', 0, 0).trimmed();
  bool ok = false;
  const int id = number.toInt(&ok);
  if (ok) return SoundIdInRange(gameVersion, id) ? std::optional<int16_t>(static_cast<int16_t>(id)) : std::nullopt;
  for (int i = 0; choices && !text.isEmpty() && i < choices->count(); ++i)
    if (choices->itemText(i).contains(text, Qt::CaseInsensitive)) return SoundOfText(choices->itemText(i), gameVersion);
  return std::nullopt;
}

QTreeWidget* NewTable(QWidget* parent, const QStringList& columns) {
  auto* table = new QTreeWidget(parent);
  table->setColumnCount(static_cast<int>(columns.size()));
  table->setHeaderLabels(columns);
  table->setRootIsDecorated(false);
  table->setUniformRowHeights(true);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->header()->setStretchLastSection(true);
  return table;
}

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

void PrincipalFrm::CreateReviewPage() {
  ReviewPage = new QWidget;
  ReviewPage->setObjectName("ReviewPage");
  TabControl1->addTab(ReviewPage, "Uses and Problems");
  UsesBox = Place(new QGroupBox("Uses of the sound:", ReviewPage), "UsesBox", 8, 32, 553, 121, true);
  FindLabel = Place(new QLabel("&Find sound:", UsesBox), "FindLabel", 8, 20, 57, 13);
  FindSound = Place(new QComboBox(UsesBox), "FindSound", 68, 16, 217, 21);
  FindSound->setEditable(true);
  FindSound->setInsertPolicy(QComboBox::NoInsert);
  // Matching rows are offered in a list under the field: a match inside a
  // row ("footstep") cannot be completed in place.
  FindSound->completer()->setCompletionMode(QCompleter::PopupCompletion);
  FindSound->completer()->setFilterMode(Qt::MatchContains);
  FindSound->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  FindSound->setAccessibleName("Find sound:");
  FindLabel->setBuddy(FindSound);
  ListUses = Place(NewTable(UsesBox, {"Moveable", "Animation", "Cue", "Frame", "Condition"}), "ListUses", 8, 42, 537, 71);
  ListUses->setAccessibleName("Uses of the sound:");
  ProblemsBox = Place(new QGroupBox("Problems:", ReviewPage), "ProblemsBox", 8, 160, 553, 121, true);
  ListProblems = Place(NewTable(ProblemsBox, {"Moveable", "Animation", "Cue", "Problem"}), "ListProblems", 8, 16, 537, 97);
  ListProblems->setAccessibleName("Problems:");

  connect(FindSound->lineEdit(), &QLineEdit::textEdited, this, [this] { RunGuarded([&] { FindSoundChange(); }); });
  Bind(FindSound, &QComboBox::activated, &PrincipalFrm::FindSoundChange);
  connect(ListUses, &QTreeWidget::itemActivated, this, [this] { RunGuarded([&] { ListUsesDoubleClick(); }); });
  connect(ListProblems, &QTreeWidget::itemActivated, this, [this] { RunGuarded([&] { ListProblemsDoubleClick(); }); });
}

// The sound typed or chosen under "Find sound:" is the one whose uses are
// listed; text that names no sound lists none.
void PrincipalFrm::FindSoundChange() {
  usesSound_ = SoundOfText(FindSound->currentText(), program_.Doc.GameVersion(), FindSound);
  RefreshUses();
}

void PrincipalFrm::RefreshUses() {
  const LevelDocument& doc = program_.Doc;
  uses_ = doc.IsOpen() && usesSound_ ? CuesPlaying(doc.Level(), *usesSound_) : std::vector<CueRow>{};
  UsesBox->setTitle(usesSound_ ? QString("Uses of %1 \u00B7 %2 cue%3").arg(SoundRow(*usesSound_)).arg(uses_.size()).arg(uses_.size() == 1 ? "" : "s")
                               : QString("Uses of the sound:"));
  const QSignalBlocker quiet(ListUses);
  ListUses->clear();
  QList<QTreeWidgetItem*> rows;
  for (const CueRow& c : uses_) {
    // The cue's number within its animation, as the command list shows it.
    const std::vector<CueRow> own = ListCues(doc.Level(), c.Moveable, c.Animation);
    const auto at = std::find(own.begin(), own.end(), c);
    rows.append(new QTreeWidgetItem(QStringList{MoveableText(static_cast<int32_t>(c.Moveable)),
                                                QString("Animation #%1").arg(c.Animation),
                                                QString::number(at - own.begin() + 1), QString::number(c.Frame),
                                                ConditionName(c.Where)}));
  }
  ListUses->addTopLevelItems(rows);
}

void PrincipalFrm::RefreshProblems() {
  const LevelDocument& doc = program_.Doc;
  problems_ = doc.IsOpen() ? FindProblems(doc.Level(), doc.GameVersion()) : std::vector<CueProblem>{};
  ProblemsBox->setTitle(problems_.empty() ? QString("Problems:") : QString("Problems: %1").arg(problems_.size()));
  const QSignalBlocker quiet(ListProblems);
  ListProblems->clear();
  QList<QTreeWidgetItem*> rows;
  for (const CueProblem& p : problems_)
    rows.append(new QTreeWidgetItem(QStringList{MoveableText(static_cast<int32_t>(p.Moveable)),
                                                p.Animation > 0 ? QString("Animation #%1").arg(p.Animation) : QString(),
                                                p.Cue ? QString::number(*p.Cue) : QString(), QString::fromStdString(p.What)}));
  ListProblems->addTopLevelItems(rows);
}

QString PrincipalFrm::SoundRow(int id) const { return Q(SoundCaption(program_.SoundNameBook, program_.Doc.GameVersion(), id)); }

// The Uses and Problems lists follow every change of the level; a new
// level lists its defined sounds under "Find sound:".
void PrincipalFrm::ReviewView(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;
  if (change.What == DocumentChange::Kind::Opened) {
    QStringList sounds;
    for (const int16_t id : DefinedSounds(program_.Doc.Level(), program_.Doc.GameVersion())) sounds.append(SoundRow(id));
    // Sounds the level plays without defining them can be found too.
    std::set<int16_t> played;
    for (const CueRow& c : ListCues(program_.Doc.Level())) played.insert(c.Sound);
    for (const int16_t id : played)
      if (!SoundDefined(program_.Doc.Level(), program_.Doc.GameVersion(), id)) sounds.append(SoundRow(id));
    const QSignalBlocker quiet(FindSound);
    FindSound->clear();
    FindSound->addItems(sounds);
    FindSound->setCurrentIndex(-1);
    usesSound_.reset();
  }
  RefreshUses();
  RefreshProblems();
}

// The sound picked in the level sound list is the one whose uses are listed.
void PrincipalFrm::ShowUsesOf(int16_t sound) {
  usesSound_ = sound;
  const QSignalBlocker quiet(FindSound);
  FindSound->setCurrentIndex(FindSound->findText(SoundRow(sound)));
  FindSound->setEditText(SoundRow(sound));
  RefreshUses();
}

void PrincipalFrm::ListUsesDoubleClick() {
  const int row = ListUses->indexOfTopLevelItem(ListUses->currentItem());
  if (row < 0 || static_cast<size_t>(row) >= uses_.size()) return;
  const CueRow& c = uses_[static_cast<size_t>(row)];
  const std::vector<CueRow> own = ListCues(program_.Doc.Level(), c.Moveable, c.Animation);
  ShowCue(c.Moveable, c.Animation, static_cast<int32_t>(std::find(own.begin(), own.end(), c) - own.begin()) + 1);
}

void PrincipalFrm::ListProblemsDoubleClick() {
  const int row = ListProblems->indexOfTopLevelItem(ListProblems->currentItem());
  if (row < 0 || static_cast<size_t>(row) >= problems_.size()) return;
  const CueProblem& p = problems_[static_cast<size_t>(row)];
  ShowCue(p.Moveable, p.Animation, p.Cue.value_or(0));
}

// Brings moveable m's animation (from 1) up on the first tab, with its cue
// (from 1; 0 for none) picked.
void PrincipalFrm::ShowCue(uint32_t moveable, int32_t animation, int32_t cue) {
  TabControl1->setCurrentIndex(0);
  if (ListMoveables->currentIndex() != static_cast<int>(moveable) || program_.Editor.CurrentMoveable != static_cast<int>(moveable)) {
    {
      const QSignalBlocker quiet(ListMoveables);
      ListMoveables->setCurrentIndex(static_cast<int>(moveable));
    }
    ShowAnimationsOf(static_cast<int>(moveable));
  }
  if (animation < 1 || animation > ListAnim->count() || !ListAnim->isEnabled()) return;
  ListAnim->setCurrentRow(animation - 1);
  ListAnim->scrollToItem(ListAnim->currentItem());
  if (cue >= 1 && cue <= ListSoundAnim->count()) {
    ListSoundAnim->setCurrentRow(cue - 1);
    ListSoundAnim->setFocus();
  } else {
    ListAnim->setFocus();
  }
}

// Edit, Retarget sound: every cue of one sound made to play another, over
// the level or the chosen moveable. The dialog says how many cues that
// changes before anything does; the change is one step to undo.
void PrincipalFrm::Retarget1Click() {
  if (!program_.Doc.IsOpen()) return;
  const TR2_Nivel& level = program_.Doc.Level();
  const int version = program_.Doc.GameVersion();
  QDialog dialog(this);
  dialog.setWindowTitle("Retarget sound");
  dialog.setObjectName("RetargetDialog");
  auto* form = new QFormLayout(&dialog);
  auto* from = new QComboBox(&dialog);
  auto* to = new QComboBox(&dialog);
  from->setObjectName("From");
  to->setObjectName("To");
  // From: any sound the cues play, defined or not; to: the sounds the level
  // defines. Either may be typed.
  std::set<int16_t> played;
  for (const CueRow& c : ListCues(level)) played.insert(c.Sound);
  for (const int16_t id : played) from->addItem(SoundRow(id));
  for (const int16_t id : DefinedSounds(level, version)) to->addItem(SoundRow(id));
  for (QComboBox* box : {from, to}) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
  }
  // From starts at the sound of the cue in hand: the picked cue's on the
  // first tab, the sound whose uses are listed on this tab.
  std::optional<int16_t> start = usesSound_;
  const int pickedCue = SelectedRow(ListSoundAnim);
  const EditorState& e = program_.Editor;
  if (TabControl1->currentWidget() != ReviewPage && pickedCue >= 0 && pickedCue < e.NumSoundCommands &&
      !e.SoundCommands[static_cast<size_t>(pickedCue)].Damaged)
    start = e.SoundCommands[static_cast<size_t>(pickedCue)].SoundID;
  if (start) from->setCurrentIndex(from->findText(SoundRow(*start)));
  form->addRow("&From sound:", from);
  form->addRow("&To sound:", to);
  auto* whole = new QRadioButton("The whole &level", &dialog);
  const int m = program_.Editor.CurrentMoveable;
  auto* one = new QRadioButton(m >= 0 ? "Only " + MoveableText(m) : QString("Only the chosen moveable"), &dialog);
  whole->setObjectName("WholeLevel");
  one->setObjectName("ChosenMoveable");
  one->setEnabled(m >= 0);
  whole->setChecked(true);
  form->addRow("Where:", whole);
  form->addRow("", one);
  auto* count = new QLabel(&dialog);
  count->setObjectName("Count");
  form->addRow(count);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  struct Choice {
    std::optional<int16_t> From, To;
    std::optional<uint32_t> Moveable;
    int Count = 0;
  };
  auto choice = [&] {
    Choice c{SoundOfText(from->currentText(), version, from), SoundOfText(to->currentText(), version, to), {}, 0};
    if (one->isChecked()) c.Moveable = static_cast<uint32_t>(m);
    if (c.From && c.To) c.Count = RetargetCount(level, *c.From, *c.To, c.Moveable);
    return c;
  };
  auto update = [&] {
    const Choice c = choice();
    // What is wrong with a sound typed is said, that sound first.
    auto why = [&](const QComboBox* box, const char* which) {
      const QString text = box->currentText().trimmed();
      if (text.isEmpty()) return QString("Choose or type the sound %1.").arg(which);
      const QString past = SoundNumberProblem(text, version);
      if (!past.isEmpty()) return past + ".";
      return QString("No sound of the %1 list matches \"%2\".").arg(box == from ? "From" : "To").arg(text);
    };
    if (!c.From) {
      count->setText(why(from, "the cues play now"));
    } else if (!c.To) {
      count->setText(why(to, "they are to play"));
    } else if (c.To && !SoundDefined(level, version, *c.To)) {
      count->setText(QString("%1 cue%2 will change; the level does not define Sound #%3, so they would be silent.")
                         .arg(c.Count).arg(c.Count == 1 ? "" : "s").arg(*c.To));
    } else {
      count->setText(QString("%1 cue%2 will change.").arg(c.Count).arg(c.Count == 1 ? "" : "s"));
    }
    buttons->button(QDialogButtonBox::Ok)->setEnabled(c.Count > 0);
  };
  for (QComboBox* box : {from, to}) connect(box, &QComboBox::currentTextChanged, &dialog, update);
  for (QRadioButton* r : {whole, one}) connect(r, &QRadioButton::toggled, &dialog, update);
  update();
  if (!prompts_.Run(dialog)) return;
  const Choice c = choice();
  if (c.Count <= 0) return;
  const std::string where = c.Moveable ? " (" + MoveableText(m).toStdString() + ")" : std::string();
  const std::string label = "Retarget Sound # " + std::to_string(*c.From) + " to Sound # " + std::to_string(*c.To) + where;
  const bool changed = program_.Doc.Edit(label, -1, [&](TR2_Nivel& l) { return RetargetSound(l, *c.From, *c.To, c.Moveable) > 0; });
  if (changed) statusBar()->showMessage(QString("%1 cue%2 retargeted").arg(c.Count).arg(c.Count == 1 ? "" : "s"), 4000);
}

// Edit, Copy Cues: the picked cue, or else every cue of the chosen
// animation, onto the clipboard as the tool's `cues --json` listing.
void PrincipalFrm::CopyCues1Click() {
  const EditorState& e = program_.Editor;
  if (!program_.Doc.IsOpen() || SelectedRow(ListAnim) < 0 || e.CurrentMoveable < 0) return;
  std::vector<CueRow> rows = ListCues(program_.Doc.Level(), static_cast<uint32_t>(e.CurrentMoveable), SelectedRow(ListAnim) + 1);
  const int picked = SelectedRow(ListSoundAnim);
  if (picked >= 0 && static_cast<size_t>(picked) < rows.size()) rows = {rows[static_cast<size_t>(picked)]};
  QApplication::clipboard()->setText(
      QString::fromStdString(CueListingText(rows, &program_.SoundNameBook, program_.Doc.GameVersion())));
  statusBar()->showMessage(QString("%1 cue%2 copied").arg(rows.size()).arg(rows.size() == 1 ? "" : "s"), 4000);
}

// Edit, Paste Cues: the cues of a listing on the clipboard (copied here,
// from another level, or from a text editor) into the chosen animation,
// after its own or in their place. Sounds this level does not define and
// frames past the animation's end are told before anything changes; the
// paste is one step to undo.
void PrincipalFrm::PasteCues1Click() {
  const EditorState& e = program_.Editor;
  if (!program_.Doc.IsOpen() || SelectedRow(ListAnim) < 0 || e.CurrentMoveable < 0) return;
  const TR2_Nivel& level = program_.Doc.Level();
  const int version = program_.Doc.GameVersion();
  std::vector<CueToPaste> cues;
  const std::string text = QApplication::clipboard()->text().toStdString();
  std::string otherGame;
  try {
    cues = ParseCuesToPaste(text, version);
    otherGame = GameDifference(text, version, program_.SoundNameBook);
  } catch (const ECueListing& error) {
    const std::string why = error.what();
    const std::string notAListing = "not a cue listing (";
    prompts_.Message(why.rfind(notAListing, 0) == 0 ? "The clipboard holds no cue listing (" + why.substr(notAListing.size()) + "."
                                                    : "The clipboard holds no cues to paste here: " + why + ".",
                     kApplicationTitle, MsgIcon::Warning);
    return;
  }
  if (cues.empty()) {
    prompts_.Message("The clipboard holds no cues to paste.", kApplicationTitle, MsgIcon::Warning);
    return;
  }
  const auto m = static_cast<uint32_t>(e.CurrentMoveable);
  const int32_t animation = SelectedRow(ListAnim) + 1;
  const std::string where = MoveableText(e.CurrentMoveable).toStdString() + ", Animation #" + std::to_string(animation);
  const size_t n = cues.size();
  const std::string count = std::to_string(n) + " cue" + (n == 1 ? "" : "s");

  // Cues of another game: the same IDs may be other sounds here.
  if (!otherGame.empty() && prompts_.Ask(otherGame + "\n\nPaste them anyway?", kApplicationTitle, Choices::YesCancel) != Answer::Yes)
    return;
  // What the user should know first: silent sounds, frames never reached.
  std::set<int16_t> undefined;
  std::vector<int> late;
  for (const CueToPaste& c : cues) {
    if (!SoundDefined(level, version, c.Sound)) undefined.insert(c.Sound);
    if (c.Frame > e.FramesInAnimation) late.push_back(c.Frame);
  }
  if (!undefined.empty()) {
    std::string list;
    for (const int16_t id : undefined) list += (list.empty() ? "" : ", ") + std::string("Sound #") + std::to_string(id);
    if (prompts_.Ask("This level does not define " + list + ": the pasted cues that play " +
                         (undefined.size() == 1 ? "it" : "them") + " would be silent in the game. Paste them anyway?",
                     kApplicationTitle, Choices::YesCancel) != Answer::Yes)
      return;
  }
  std::string lateText;
  if (!late.empty()) {
    std::string frames;
    for (const int f : late) frames += (frames.empty() ? "" : ", ") + std::to_string(f);
    lateText = "Frame" + std::string(late.size() == 1 ? " " : "s ") + frames + " of the pasted cues lie" + (late.size() == 1 ? "s" : "") +
               " past the animation's last frame (" + std::to_string(e.FramesInAnimation) + "): the game never plays " +
               (late.size() == 1 ? "it" : "them") + ".\n\n";
  }
  bool replace = false;
  if (e.NumSoundCommands > 0) {
    const Answer a = prompts_.Ask(lateText + "Add the " + count + " after the " + std::to_string(e.NumSoundCommands) + " cue" +
                                      (e.NumSoundCommands == 1 ? "" : "s") + " of " + where +
                                      "?\n\nYes adds them after its own; No puts them in place of its own.",
                                  kApplicationTitle);
    if (a == Answer::Cancel) return;
    replace = a == Answer::No;
  } else if (!lateText.empty() && prompts_.Ask(lateText + "Paste the " + count + " into " + where + "?", kApplicationTitle, Choices::YesCancel) !=
                                          Answer::Yes) {
    return;
  }

  try {
    program_.Doc.Edit((replace ? "Paste " + count + " in place (" : "Paste " + count + " (") + where + ")", e.CurrentAnimation,
                      [&](TR2_Nivel& l) { return ApplyCueListing(l, PastedInto(l, m, animation, cues, replace)) > 0; });
  } catch (const ECueListing& error) {
    // The level could not take them all: the edit left it as it was.
    prompts_.Message(std::string("The cues cannot be pasted: ") + error.what() + ". Nothing was changed.", kApplicationTitle,
                     MsgIcon::Warning);
    return;
  }
  ListSoundAnim->setCurrentRow(replace ? 0 : ListSoundAnim->count() - static_cast<int>(n));
}

}  // namespace halvesk
