#include "ui/cue_panel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include "anim/cue_edit.h"
#include "catalogue/sound_names.h"
#include "platform/errors.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/cue_actions.h"
#include "ui/document_signal.h"
#include "ui/list_rows.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/selection_signal.h"
#include "ui/view_context.h"

namespace halvesk {

CuePanel::CuePanel(ViewContext& context, QWidget* page)
    : QGroupBox("AnimCommand Sound List:", page), program_(context.program), prompts_(context.prompts) {
  FormLayout& layout = context.layout;
  ListSoundAnim = Place(layout, new QListWidget(this), "ListSoundAnim", 8, 16, 145, 89);
  GroupBox4 = Place(layout, new QGroupBox("AnimCommand Options:", this), "GroupBox4", 8, 112, 147, 97);
  Label1 = Place(layout, new QLabel("Frame:", GroupBox4), "Label1", 8, 16, 32, 13);
  CheckBox1 = Place(layout, new QCheckBox("Land", GroupBox4), "CheckBox1", 8, 40, 49, 17);
  CheckBox2 = Place(layout, new QCheckBox("Water", GroupBox4), "CheckBox2", 56, 40, 57, 17);
  Button6 = Place(layout, new QPushButton("Update Changes", GroupBox4), "Button6", 8, 64, 89, 25);
  // A child of the command group that lies in the options frame, beside
  // "Frame:" and drawn above it.
  Edit1 = Place(layout, new QLineEdit(this), "Edit1", 56, 128, 33, 21);
  Edit1->setAccessibleName("Frame:");
  Label1->setBuddy(Edit1);
  Edit1->raise();
  Button5 = Place(layout, new QPushButton("Play Sound", this), "Button5", 32, 216, 89, 25);
  Button5->setAccessibleName("Play Sound (command)");
  Button1 = Place(layout, new QPushButton("<< Add", page), "Button1", 336, 48, 57, 25, true);
  Button2 = Place(layout, new QPushButton("<<Replace", page), "Button2", 336, 80, 57, 25, true);
  Button3 = Place(layout, new QPushButton("<<Delete", page), "Button3", 336, 112, 57, 25, true);
  MakePickList(ListSoundAnim, "AnimCommand Sound List:");
  ListSoundAnim->installEventFilter(this);

  auto bind = [this](auto* sender, auto signal, void (CuePanel::*handler)()) {
    connect(sender, signal, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
  };
  bind(ListSoundAnim, &QListWidget::itemSelectionChanged, &CuePanel::ListSoundAnimClick);
  bind(CheckBox1, &QCheckBox::toggled, &CuePanel::CheckBox1Click);
  bind(CheckBox2, &QCheckBox::toggled, &CuePanel::CheckBox2Click);
  for (auto [button, handler] : {std::pair{Button1, &CuePanel::Button1Click}, {Button2, &CuePanel::Button2Click},
                                 {Button3, &CuePanel::Button3Click}, {Button6, &CuePanel::Button6Click},
                                 {Button5, &CuePanel::Button5Click}}) {
    button->setAutoDefault(false);
    bind(button, &QPushButton::clicked, handler);
  }
  // Enter in "Frame:" applies it, as Update Changes does.
  bind(Edit1, &QLineEdit::returnPressed, &CuePanel::Button6Click);

  FollowDocument(context, this, &CuePanel::DocumentChanged);
  FollowSelection(context, this, &CuePanel::SelectionChanged);
  // A frame typed for the picked cue and not applied is settled before
  // another moveable or animation is chosen.
  leaveCheck_ = program_.Picked.AddLeaveCheck([this] {
    bool leave = true;
    RunGuarded([&] { leave = SettlePendingFrame(); });
    return leave;
  });
  for (auto [button, check] : {std::pair{Button1, &CanAddCue}, {Button2, &CanReplaceCue}, {Button3, &CanDeleteCue},
                               {Button6, &CanUpdateCue}, {Button5, &CanPlayCue}})
    context.actions.Follow(button, check);
}

CuePanel::~CuePanel() { program_.Picked.RemoveLeaveCheck(leaveCheck_); }

// A frame typed for the picked cue and not applied: asked about as other
// unsaved input is. Yes applies it (Update Changes), No drops it, Cancel
// keeps it and the choice as they are.
bool CuePanel::SettlePendingFrame() {
  const EditorState& e = program_.Editor;
  const int row = program_.Picked.Cue();
  if (shownCue_ < 0 || row != shownCue_ || !Edit1->isModified() || row >= e.NumSoundCommands ||
      static_cast<size_t>(row) >= e.SoundCommands.size())
    return true;
  const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(row)];
  const std::string shown = Format("%d", ShownFrame(program_.Doc.Level(), e.CurrentAnimation, entry.Frame));
  const std::string typed = Edit1->text().toStdString();
  if (typed == shown) return true;
  switch (prompts_.Ask("Frame " + typed + " was typed for the cue of Sound # " + std::to_string(entry.SoundID) + " at frame " + shown +
                           " and not applied. Apply it before going on?",
                       kApplicationTitle)) {
    case Answer::Yes: {
      const int32_t animation = program_.Picked.Animation();
      const uint64_t before = program_.Doc.History().Done();
      Button6Click();
      // Applied when the history took a step; a refused frame keeps the choice.
      return program_.Doc.History().Done() != before || program_.Picked.Animation() != animation;
    }
    case Answer::No: return true;
    case Answer::Cancel: return false;
  }
  return true;
}

// The Delete key in the command list deletes the picked cue, as "<<Delete" does.
bool CuePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListSoundAnim && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    RunGuarded([&] { Button3Click(); });
    return true;
  }
  return QGroupBox::eventFilter(watched, event);
}

// The rows are collected again after any change of cues (an edit in
// another animation moves the words of this one too), and emptied for
// another level; the picked cue stays picked where it still exists, and the
// fields show it as stored now.
void CuePanel::DocumentChanged(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;
  if (change.What == DocumentChange::Kind::Opened) {
    ListSoundAnim->clear();
    return;
  }
  if (program_.Picked.Animation() < 0) return;
  ShowCommands();
  ShowPickedRow();
  if (shownCue_ >= 0) ShowCueFields(program_.Picked.Cue());
}

void CuePanel::SelectionChanged(Selection::Part part) {
  switch (part) {
    case Selection::Part::Moveable:
      // Nothing of the moveable before: no commands and empty fields.
      {
        const QSignalBlocker quiet(ListSoundAnim);
        ListSoundAnim->clear();
      }
      ClearFields();
      break;
    case Selection::Part::Animation:
      // What was typed in the fields stays, for an Add to this animation.
      shownCue_ = -1;
      if (program_.Picked.Animation() >= 0) {
        ShowCommands();
      } else {
        const QSignalBlocker quiet(ListSoundAnim);
        ListSoundAnim->clear();
      }
      break;
    case Selection::Part::Cue:
      ShowPickedRow();
      if (program_.Picked.Cue() >= 0) ShowCueFields(program_.Picked.Cue());
      break;
    case Selection::Part::Sound:
    case Selection::Part::Command: break;
  }
}

// The chosen animation's play-sound commands as collected: a cue says its
// sound's name when pointed at; a cue whose sound the level does not
// define, or whose frame lies outside the animation, is marked, since the
// game plays nothing there.
void CuePanel::ShowCommands() {
  const EditorState& e = program_.Editor;
  const TR2_Nivel& level = program_.Doc.Level();
  QStringList rows;
  rows.reserve(e.NumSoundCommands);
  for (int32_t i = 0; i < e.NumSoundCommands; ++i)
    rows.append(Q(CommandRowCaption(level, e.CurrentAnimation, e.SoundCommands[static_cast<size_t>(i)])));
  const QSignalBlocker quiet(ListSoundAnim);
  ListSoundAnim->clear();
  ListSoundAnim->addItems(rows);
  const Game version = program_.Doc.LevelGame();
  const int declared = level.Animations[static_cast<size_t>(e.CurrentAnimation)].NumAnimCommands;
  for (int32_t i = 0; i < e.NumSoundCommands; ++i) {
    const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(i)];
    const int16_t id = entry.SoundID;
    const std::string& name = SoundName(program_.SoundNameBook, version, id);
    QListWidgetItem* item = ListSoundAnim->item(i);
    if (entry.Damaged) {
      // Words read from past the animation's declared commands: shown, so
      // that the damage is seen, and never edited.
      const QString why = Q(Format("Not a cue: the animation declares %d command", declared) + (declared == 1 ? "" : "s") +
                            ", and this row was read from the damaged block past them. The game never reads it; it cannot be edited.");
      item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      item->setToolTip(why);
      item->setData(Qt::AccessibleDescriptionRole, why);
      continue;
    }
    const int16_t shown = ShownFrame(level, e.CurrentAnimation, entry.Frame);
    const bool outside = shown < 1 || shown > e.FramesInAnimation;
    const bool silent = Silent(program_, id);
    if (!silent && !outside) {
      if (!name.empty()) item->setToolTip(Q(SoundCaption(program_.SoundNameBook, version, id)));
      continue;
    }
    item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    item->setForeground(Qt::red);
    std::string why;
    if (silent) why = Format("The level has no Sound # %d", id) + (name.empty() ? "" : " (" + name + ")") + ": nothing plays";
    if (outside)
      why += (why.empty() ? "" : "\n") + Format("Frame %d lies outside the animation's ", shown) +
             Format(e.FramesInAnimation == 1 ? "%d frame" : "%d frames", e.FramesInAnimation) + ": the game never plays it";
    item->setToolTip(Q(why));
    item->setData(Qt::AccessibleDescriptionRole, Q(why));
  }
}

// The chosen cue's row picked and in view; none when no cue is chosen.
void CuePanel::ShowPickedRow() {
  const int cue = program_.Picked.Cue();
  const QSignalBlocker quiet(ListSoundAnim);
  if (cue >= 0 && cue < ListSoundAnim->count()) {
    ListSoundAnim->setCurrentRow(cue);
    ListSoundAnim->scrollToItem(ListSoundAnim->currentItem());
  } else {
    ListSoundAnim->setCurrentRow(-1, QItemSelectionModel::Clear);
  }
}

void CuePanel::ListSoundAnimClick() {
  const int row = SelectedRow(ListSoundAnim);
  // A row let go by the user: the fields keep what they show.
  if (row < 0) shownCue_ = -1;
  program_.Picked.ChooseCue(row);
}

// The picked cue's frame and condition in the fields; none picked, empty
// fields.
void CuePanel::ShowCueFields(int row) {
  const EditorState& e = program_.Editor;
  if (row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size()) {
    ClearFields();
    return;
  }
  shownCue_ = row;
  const SoundCommandEntry entry = e.SoundCommands[static_cast<size_t>(row)];
  // Each change of a box runs its click handler, which unticks the other:
  // an entry with both flags ends with Water ticked and Land clear.
  CheckBox1->setChecked(static_cast<uint16_t>(entry.Land) == kLandFlag);
  CheckBox2->setChecked(static_cast<uint16_t>(entry.Water) == kWaterFlag);
  Edit1->setText(Q(Format("%d", ShownFrame(program_.Doc.Level(), e.CurrentAnimation, entry.Frame))));
}

void CuePanel::ClearFields() {
  shownCue_ = -1;
  Edit1->clear();
  CheckBox1->setChecked(false);
  CheckBox2->setChecked(false);
}

// ---------------------------------------------------------------------------
// The edits. Each needs an animation chosen, so that it never acts on
// command rows left from another moveable.

Condition CuePanel::ConditionFromBoxes() const {
  if (CheckBox1->isChecked()) return Condition::Land;
  if (CheckBox2->isChecked()) return Condition::Water;
  return Condition::Both;
}

// The frame typed in "Frame:", as shown (from 1). Text that is no integer
// raises (EConvertError); a frame outside the animation is refused with a
// message and gives nothing. Either way nothing has changed yet.
std::optional<int> CuePanel::FrameFromField() {
  const int typed = StrToInt(Edit1->text().toStdString());
  const EditorState& e = program_.Editor;
  switch (CheckCueFrame(program_.Doc.Level(), e, typed)) {
    case FrameFit::Unstorable:
      // The range told is what a cue can name here: frames past the end
      // up to it are taken after a question.
      prompts_.Message(Format("Frame %d lies outside what a cue of this animation can name (", typed) +
                           Format("1 to %d", LastStorableFrame(program_.Doc.Level(), e.CurrentAnimation)) +
                           Format("); the animation has %d frames.", e.FramesInAnimation),
                       kApplicationTitle, MsgIcon::Warning);
      return std::nullopt;
    case FrameFit::PastEnd:
      // A frame past the end is one the stored word can still hold (a
      // placeholder for an animation to be lengthened); the game never
      // reaches it, so the user says so first.
      if (prompts_.Ask(Format("Frame %d lies past the animation's last frame (", typed) +
                           Format("%d): the game never plays it, so the sound would not be heard. Use it anyway?", e.FramesInAnimation),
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
bool CuePanel::DamagedRowPicked() {
  const EditorState& e = program_.Editor;
  const int row = program_.Picked.Cue();
  if (row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size() ||
      !e.SoundCommands[static_cast<size_t>(row)].Damaged)
    return false;
  prompts_.Message("This row is not a cue: it was read from past the animation's declared commands, where its block is "
                   "damaged. The game never reads it, and Halvesk never edits it.",
                   kApplicationTitle, MsgIcon::Warning);
  return true;
}

void CuePanel::Button1Click() {
  const std::optional<int16_t> sound = program_.Picked.Sound();
  if (!sound || program_.Picked.Animation() < 0) return;
  if (Edit1->text().isEmpty()) {
    prompts_.Message("Not a valid Frame Number", "Ooops\u00A1", MsgIcon::None);
    return;
  }
  const std::optional<int> frame = FrameFromField();
  if (!frame) return;
  // The new cue is picked, in view: it follows the animation's other cues
  // (before any damaged rows), and its fields show what was just typed and
  // ticked.
  RunCueCommand(program_, prompts_,
                {CueEditKind::Add, program_.Picked.Animation(), std::nullopt, *frame, *sound, ConditionFromBoxes(),
                 Format("Add Sound # %d Frame: %d", *sound, *frame)});
}

void CuePanel::Button2Click() {
  const int row = program_.Picked.Cue();
  const std::optional<int16_t> sound = program_.Picked.Sound();
  if (row < 0 || !sound || program_.Picked.Animation() < 0 || DamagedRowPicked()) return;
  const EditorState& e = program_.Editor;
  std::string label = Format("Replace Sound # %d", *sound);
  if (row < e.NumSoundCommands)
    label += Format(" Frame: %d", ShownFrame(program_.Doc.Level(), e.CurrentAnimation, e.SoundCommands[static_cast<size_t>(row)].Frame));
  RunCueCommand(program_, prompts_,
                {CueEditKind::Replace, program_.Picked.Animation(), AddressOfRow(program_, row), 0, *sound, ConditionFromBoxes(), label});
}

void CuePanel::Button3Click() {
  const int row = program_.Picked.Cue();
  if (row < 0 || program_.Picked.Animation() < 0 || DamagedRowPicked()) return;
  const EditorState& e = program_.Editor;
  std::string label = "Delete Sound";
  if (row < e.NumSoundCommands) {
    const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(row)];
    label = Format("Delete Sound # %d Frame: %d", entry.SoundID, ShownFrame(program_.Doc.Level(), e.CurrentAnimation, entry.Frame));
  }
  RunCueCommand(program_, prompts_, {CueEditKind::Delete, program_.Picked.Animation(), AddressOfRow(program_, row), 0, 0, std::nullopt, label});
}

void CuePanel::Button6Click() {
  const int row = program_.Picked.Cue();
  const EditorState& e = program_.Editor;
  if (row < 0 || program_.Picked.Animation() < 0 || row >= e.NumSoundCommands || DamagedRowPicked()) return;
  // The frame is checked before anything changes: Update Changes stores
  // the word and the frame together, or neither.
  const std::optional<int> frame = FrameFromField();
  if (!frame) return;
  const std::string label =
      Format("Update Sound # %d Frame: ", e.SoundCommands[static_cast<size_t>(row)].SoundID) + Edit1->text().toStdString();
  RunCueCommand(program_, prompts_,
                {CueEditKind::Update, program_.Picked.Animation(), AddressOfRow(program_, row), *frame, 0, ConditionFromBoxes(), label});
}

void CuePanel::Button5Click() {
  const int row = program_.Picked.Cue();
  const EditorState& e = program_.Editor;
  const bool picked = row >= 0 && row < e.NumSoundCommands;
  if (BankMissing(program_, prompts_, picked ? std::optional<int16_t>(e.SoundCommands[static_cast<size_t>(row)].SoundID) : std::nullopt))
    return;
  if (!picked) return;
  PlaySound(program_, e.SoundCommands[static_cast<size_t>(row)].SoundID);
}

void CuePanel::CheckBox1Click() {
  if (CheckBox1->isChecked()) CheckBox2->setChecked(false);
}

void CuePanel::CheckBox2Click() {
  if (CheckBox2->isChecked()) CheckBox1->setChecked(false);
}

}  // namespace halvesk
