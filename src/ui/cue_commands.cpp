#include "ui/cue_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <set>

#include "anim/cue_apply.h"
#include "anim/cue_review.h"
#include "model/cue_commands.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/document_signal.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/retarget_dialog.h"
#include "ui/selection_signal.h"
#include "ui/view_context.h"

namespace halvesk {

CueCommands::CueCommands(ViewContext& context, QMenuBar* bar, QWidget* window, QStatusBar* status)
    : QObject(window), program_(context.program), prompts_(context.prompts), window_(window), status_(status) {
  EditMenu = bar->addMenu("&Edit");
  EditMenu->setObjectName("EditMenu");
  Undo1 = EditMenu->addAction("&Undo");
  Redo1 = EditMenu->addAction("&Redo");
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  EditMenu->addSeparator();
  CopyCues1 = EditMenu->addAction("&Copy Cues");
  PasteCues1 = EditMenu->addAction("&Paste Cues...");
  CopyCues1->setShortcuts(StandardKeyOr(QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_C)));
  PasteCues1->setShortcuts(StandardKeyOr(QKeySequence::Paste, QKeySequence(Qt::CTRL | Qt::Key_V)));
  Retarget1 = EditMenu->addAction("Re&target Sound...");
  for (auto [action, name, handler] :
       {std::tuple{Undo1, "Undo1", &CueCommands::Undo1Click}, {Redo1, "Redo1", &CueCommands::Redo1Click},
        {CopyCues1, "CopyCues1", &CueCommands::CopyCues1Click}, {PasteCues1, "PasteCues1", &CueCommands::PasteCues1Click},
        {Retarget1, "Retarget1", &CueCommands::Retarget1Click}}) {
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });
  }
  // Undo and Redo name the edit they would undo or redo.
  const EditHistory& h = program_.Doc.History();
  context.actions.FollowText(Undo1, [&h] { return h.CanUndo() ? Q("&Undo " + h.UndoLabel()) : QString("&Undo"); });
  context.actions.FollowText(Redo1, [&h] { return h.CanRedo() ? Q("&Redo " + h.RedoLabel()) : QString("&Redo"); });
  for (auto [action, check] : {std::pair{Undo1, &CanUndo}, {Redo1, &CanRedo}, {Retarget1, &CanRetarget}, {CopyCues1, &CanCopyCues},
                               {PasteCues1, &CanPasteCues}})
    context.actions.Follow(action, check);
}

// Undo and redo bring the animation they changed into view.
void CueCommands::Undo1Click() { BringIntoView(program_.Doc.Undo()); }

// Works as Undo1Click does, with the animation number that the redo returns.
void CueCommands::Redo1Click() { BringIntoView(program_.Doc.Redo()); }

// Chooses level animation `animation` under the moveable it belongs to.
void CueCommands::BringIntoView(int32_t animation) {
  const TR2_Nivel& level = program_.Doc.Level();
  Selection& picked = program_.Picked;
  // A negative number names no animation, and the animation already chosen needs no move; both
  // leave the selection as it is.
  if (animation < 0 || animation == picked.Animation()) return;
  for (uint32_t m = 0; m < level.NumMoveables && m < level.Moveables.size(); ++m) {
    const int32_t count = AnimationCountOf(level, static_cast<int32_t>(m));
    const int32_t first = level.Moveables[m].Animation;
    // A moveable owns the numbers from its first up to, but not including, first + count: with
    // first 98 and count 3 it owns 98 to 100, and 101 is looked for further on. Moveables without
    // animations are passed over.
    if (count <= 0 || animation < first || animation >= first + count) continue;
    // The moveable goes first: a change of moveable refills the animation list with none picked,
    // and the list works out the row to highlight from the moveable chosen at that moment.
    if (picked.Moveable() != static_cast<int32_t>(m)) picked.ChooseMoveable(static_cast<int32_t>(m));
    picked.ChooseAnimation(animation);
    return;
  }
}

// The chosen animation as the listing names it: its moveable (from 0) and
// its number within the moveable (from 1).
namespace {
// Sets its two results only when it returns true. With a first animation of 98, level animation
// 100 comes out as 3.
bool ChosenAnimation(const Program& program, uint32_t& moveable, int32_t& animation) {
  const TR2_Nivel& level = program.Doc.Level();
  const int32_t m = program.Picked.Moveable(), a = program.Picked.Animation();
  if (!program.Doc.IsOpen() || m < 0 || a < 0 || static_cast<size_t>(m) >= level.Moveables.size()) return false;
  moveable = static_cast<uint32_t>(m);
  animation = a - static_cast<int32_t>(level.Moveables[static_cast<size_t>(m)].Animation) + 1;
  return true;
}
}  // namespace

// Edit, Copy Cues: the picked cue, or else every cue of the chosen
// animation, onto the clipboard as the tool's `cues --json` listing.
void CueCommands::CopyCues1Click() {
  uint32_t m = 0;
  int32_t animation = 0;
  if (!ChosenAnimation(program_, m, animation)) return;
  std::vector<CueRow> rows = ListCues(program_.Doc.Level(), m, animation);
  const int picked = program_.Picked.Cue();
  // With no cue picked, or a row past the end of the listing, every row stays. The braces copy the
  // picked row before the assignment replaces the vector it came from.
  if (picked >= 0 && static_cast<size_t>(picked) < rows.size()) rows = {rows[static_cast<size_t>(picked)]};
  // This also runs when there are no rows: an animation without cues replaces the clipboard's text
  // with a listing of none, and the message reads "0 cues copied".
  QApplication::clipboard()->setText(
      QString::fromStdString(CueListingText(rows, &program_.SoundNameBook, program_.Doc.LevelGame())));
  status_->showMessage(QString("%1 cue%2 copied").arg(rows.size()).arg(rows.size() == 1 ? "" : "s"), 4000);
}

// Edit, Paste Cues: the cues of a listing on the clipboard (copied here,
// from another level, or from a text editor) into the chosen animation,
// after its own or in their place. Sounds this level does not define and
// frames past the animation's end are told before anything changes; the
// paste is one step to undo.
void CueCommands::PasteCues1Click() {
  uint32_t m = 0;
  int32_t animation = 0;
  if (!ChosenAnimation(program_, m, animation)) return;
  const EditorState& e = program_.Editor;
  const TR2_Nivel& level = program_.Doc.Level();
  const Game version = program_.Doc.LevelGame();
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
  const std::string where = MoveableText(program_, static_cast<int32_t>(m)).toStdString() + ", Animation #" + std::to_string(animation);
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
    RunApplyListing(program_.Doc, PastedInto(level, m, animation, cues, replace),
                    (replace ? "Paste " + count + " in place (" : "Paste " + count + " (") + where + ")", e.CurrentAnimation);
  } catch (const ECueListing& error) {
    // The level could not take them all: the edit left it as it was.
    prompts_.Message(std::string("The cues cannot be pasted: ") + error.what() + ". Nothing was changed.", kApplicationTitle,
                     MsgIcon::Warning);
    return;
  }
  program_.Picked.ChooseCue(replace ? 0 : e.NumSoundCommands - static_cast<int>(n));
}

// Edit, Retarget sound: every cue of one sound made to play another, over
// the level or the chosen moveable; one step to undo.
void CueCommands::Retarget1Click() {
  if (!program_.Doc.IsOpen()) return;
  const std::optional<RetargetChoice> c =
      AskRetarget(window_, program_, prompts_, SoundToRetarget ? SoundToRetarget() : std::nullopt);
  if (!c) return;
  const std::string where = c->Moveable ? " (" + MoveableText(program_, static_cast<int32_t>(*c->Moveable)).toStdString() + ")" : std::string();
  const std::string label = "Retarget Sound # " + std::to_string(c->From) + " to Sound # " + std::to_string(c->To) + where;
  if (RunRetarget(program_.Doc, c->From, c->To, c->Moveable, label) > 0) status_->showMessage(QString("%1 cue%2 retargeted").arg(c->Count).arg(c->Count == 1 ? "" : "s"), 4000);
}

}  // namespace halvesk
