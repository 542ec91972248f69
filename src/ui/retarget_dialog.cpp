/*
 * Builds the retarget dialog, reads its widgets and returns what was chosen; program is const
 * here, so the change itself is left to the caller. One lambda, choice, turns the widgets into
 * sounds, scope and cue count, and a second, update, turns that into the message line and the
 * state of OK. update runs after each edit, and choice runs once more when the dialog closes, so
 * the answer is read the same way as the count on screen.
 */
#include "ui/retarget_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <set>

#include "anim/cue_apply.h"
#include "anim/cue_review.h"
#include "ui/captions.h"
#include "ui/program.h"
#include "ui/prompts.h"

namespace halvesk {

std::optional<RetargetChoice> AskRetarget(QWidget* parent, const Program& program, Prompts& prompts,
                                          std::optional<int16_t> start) {
  const TR2_Nivel& level = program.Doc.Level();
  const Game version = program.Doc.LevelGame();
  QDialog dialog(parent);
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
  // The set lists a sound once however many cues play it, in ascending order of ID.
  for (const CueRow& c : ListCues(level)) played.insert(c.Sound);
  for (const int16_t id : played) from->addItem(SoundRowText(program, id));
  for (const int16_t id : DefinedSounds(level, version)) to->addItem(SoundRowText(program, id));
  for (QComboBox* box : {from, to}) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
  }
  // A start that no listed cue plays makes findText return -1, which leaves From empty, and the
  // message line then asks for a sound.
  if (start) from->setCurrentIndex(from->findText(SoundRowText(program, *start)));
  form->addRow("&From sound:", from);
  form->addRow("&To sound:", to);
  auto* whole = new QRadioButton("The whole &level", &dialog);
  // A negative m means no moveable is chosen. The button is then disabled while the whole level is
  // checked, so the cast to uint32_t in choice does not meet a negative number.
  const int32_t m = program.Picked.Moveable();
  auto* one = new QRadioButton(m >= 0 ? "Only " + MoveableText(program, m) : QString("Only the chosen moveable"), &dialog);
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
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  struct Choice {
    std::optional<int16_t> From, To;
    std::optional<uint32_t> Moveable;
    int Count = 0;
  };
  // Count stays 0 unless both texts resolve to a sound, so a positive Count also tells that From
  // and To hold values.
  auto choice = [&] {
    Choice c{SoundOfText(from->currentText(), level, version, from), SoundOfText(to->currentText(), level, version, to), {}, 0};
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
      const QString past = SoundNumberProblem(text, level, version);
      if (!past.isEmpty()) return past + ".";
      return QString("No sound of the %1 list matches \"%2\".").arg(box == from ? "From" : "To").arg(text);
    };
    if (!c.From) {
      count->setText(why(from, "the cues play now"));
    } else if (!c.To) {
      count->setText(why(to, "they are to play"));
    } else if (!SoundDefined(level, version, *c.To)) {
      count->setText(QString("%1 cue%2 will change; the level does not define Sound #%3, so they would be silent.")
                         .arg(c.Count).arg(c.Count == 1 ? "" : "s").arg(*c.To));
    } else {
      count->setText(QString("%1 cue%2 will change.").arg(c.Count).arg(c.Count == 1 ? "" : "s"));
    }
    // The count alone decides: a target the level does not define is warned about above, yet still
    // accepted if cues would change.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(c.Count > 0);
  };
  // Connected once the boxes are filled, so the first state has to come from the direct call to
  // update below.
  for (QComboBox* box : {from, to}) QObject::connect(box, &QComboBox::currentTextChanged, &dialog, update);
  for (QRadioButton* r : {whole, one}) QObject::connect(r, &QRadioButton::toggled, &dialog, update);
  update();
  if (!prompts.Run(dialog)) return std::nullopt;
  const Choice c = choice();
  // This check also guards the two dereferences in the return.
  if (c.Count <= 0) return std::nullopt;
  return RetargetChoice{*c.From, *c.To, c.Moveable, c.Count};
}

}  // namespace halvesk
