// The window's commands over cue sets: the "Uses and Problems" tab placed
// (its view is uses_problems_view), Edit, Retarget sound, and Copy and
// Paste Cues.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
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
#include "ui/captions.h"
#include "ui/principal.h"
#include "ui/uses_problems_view.h"

namespace halvesk {

void PrincipalFrm::CreateReviewPage() {
  Review = new UsesAndProblemsView(program_, *docSignal_, *selectionSignal_);
  ReviewPage = Review;
  TabControl1->addTab(ReviewPage, "Uses and Problems");
  Place(Review->UsesBox, "UsesBox", 8, 32, 553, 121, true);
  Place(Review->FindLabel, "FindLabel", 8, 20, 57, 13);
  Place(Review->FindSound, "FindSound", 68, 16, 217, 21);
  Place(Review->ListUses, "ListUses", 8, 42, 537, 71);
  Place(Review->ProblemsBox, "ProblemsBox", 8, 160, 553, 121, true);
  Place(Review->ListProblems, "ListProblems", 8, 16, 537, 97);
  Review->CueWanted = [this](uint32_t moveable, int32_t animation, int32_t cue) { ShowCue(moveable, animation, cue); };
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
  for (const int16_t id : played) from->addItem(SoundRowText(program_, id));
  for (const int16_t id : DefinedSounds(level, version)) to->addItem(SoundRowText(program_, id));
  for (QComboBox* box : {from, to}) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
  }
  // From starts at the sound of the cue in hand: the picked cue's on the
  // first tab, the sound whose uses are listed on this tab.
  std::optional<int16_t> start = Review->UsesSound();
  const int pickedCue = SelectedRow(ListSoundAnim);
  const EditorState& e = program_.Editor;
  if (TabControl1->currentWidget() != ReviewPage && pickedCue >= 0 && pickedCue < e.NumSoundCommands &&
      !e.SoundCommands[static_cast<size_t>(pickedCue)].Damaged)
    start = e.SoundCommands[static_cast<size_t>(pickedCue)].SoundID;
  if (start) from->setCurrentIndex(from->findText(SoundRowText(program_, *start)));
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
