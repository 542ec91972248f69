/*
 * Lists the anim commands of the picked animation and edits them through one set of fields. The
 * program's selection is the shared state: a click on a row only tells the selection, and its
 * report brings ShowCommands and ShowPicked to refill rows and fields. FieldsOf turns a stored
 * command into field values, while Typed and CommandOf go the other way. Add, Change and Delete
 * all pass through Run, which checks the edit, asks where needed, applies it to the document and
 * picks the row that results. SettlePending holds up a move to another moveable or animation while
 * the fields differ from the picked command.
 */
#include "ui/commands_view.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>

#include "anim/cue_list.h"
#include "catalogue/command_text.h"
#include "level/game_rules.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/cue_actions.h"
#include "ui/document_signal.h"
#include "ui/list_rows.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/selection_signal.h"

namespace halvesk {
namespace {

// The condition list, its captions and the foot captions run in parallel. The Condition values
// themselves serve as indexes into the captions and the combo box, so they must count from 0 in
// this same order.
constexpr Condition kConditions[] = {Condition::Both, Condition::Land, Condition::Water};
const char* const kConditionCaptions[] = {"Land and water", "Land", "Water"};
// The game's own levels store the right foot with the top bit.
const char* const kFootCaptions[] = {"Right (no bit)", "Left foot", "Right foot"};

// Making the field the label's buddy ties the two together for the keyboard. Screen readers get
// the caption without its colon, so "Frame:" is announced as "Frame".
QLabel* Caption(FormLayout& layout, QWidget* parent, const char* text, const char* name, int x, int y, int w, QWidget* buddy) {
  QLabel* label = Place(layout, new QLabel(text, parent), name, x, y, w, 13);
  label->setBuddy(buddy);
  buddy->setAccessibleName(QString(text).remove(':'));
  return label;
}

// A framed command's condition as its game reads it: TR3's footprint
// takes the top bits for its foot.
QString ConditionText(Game game, const AnimCommand& c, Condition where) {
  // Where FootOf finds no foot, the effect falls through to the plain condition, as any other
  // framed command does.
  if (c.Kind == CommandKind::Effect)
    if (const std::optional<std::string> foot = FootOf(game, c.Operands[1])) {
      QString text = Q(*foot);
      text[0] = text[0].toUpper();
      return text;
    }
  return kConditionCaptions[static_cast<int>(where)];
}

}  // namespace

CommandsView::CommandsView(ViewContext& context) : program_(context.program), prompts_(context.prompts) {
  setObjectName("CommandsPage");
  FormLayout& layout = context.layout;
  CommandsMoveablesBox = Place(layout, new QGroupBox("Moveable:", this), "CommandsMoveablesBox", 8, 32, 153, 49, true);
  CommandListBox = Place(layout, new QGroupBox("Anim Commands:", this), "CommandListBox", 164, 32, 397, 149, true);
  ListCommands = NewTable(CommandListBox, {"#", "Kind", "Frame", "Condition", "What it does"}, "ListCommands", "Anim Commands:");
  Place(layout, ListCommands, "ListCommands", 8, 16, 381, 125);
  ListCommands->header()->resizeSection(0, 28);
  ListCommands->header()->resizeSection(1, 86);
  ListCommands->header()->resizeSection(2, 44);
  ListCommands->header()->resizeSection(3, 86);
  // Lets eventFilter see the list's key presses, which is how the Delete key works.
  ListCommands->installEventFilter(this);

  CommandOptions = Place(layout, new QGroupBox("Command Options:", this), "CommandOptions", 164, 184, 397, 97, true);
  KindField = Place(layout, new QComboBox(CommandOptions), "KindField", 40, 16, 100, 21);
  for (const CommandKindRule& rule : CommandKinds()) KindField->addItem(Q(std::string(rule.Caption)), static_cast<int>(rule.Kind));
  Caption(layout, CommandOptions, "Kind:", "KindLabel", 8, 19, 30, KindField);
  CommandFrameField = Place(layout, new QSpinBox(CommandOptions), "CommandFrameField", 182, 16, 50, 21);
  CommandFrameField->setRange(kFirstCueFrame, kLastCueFrame);
  Caption(layout, CommandOptions, "Frame:", "CommandFrameLabel", 148, 19, 32, CommandFrameField);
  ConditionField = Place(layout, new QComboBox(CommandOptions), "ConditionField", 292, 16, 97, 21);
  for (const char* c : kConditionCaptions) ConditionField->addItem(c);
  Caption(layout, CommandOptions, "Condition:", "ConditionLabel", 240, 19, 50, ConditionField);
  const char* valueNames[] = {"ValueField1", "ValueField2", "ValueField3"};
  const char* labelNames[] = {"ValueLabel1", "ValueLabel2", "ValueLabel3"};
  for (size_t k = 0; k < 3; ++k) {
    // The three label and field pairs start at 8, 134 and 260, with each field 62 further right.
    // MeaningLabel shares the second pair's place and EffectField the first field's, so ShowKind
    // decides what is visible for a kind.
    const int x = 8 + 126 * static_cast<int>(k);
    ValueFields[k] = Place(layout, new QSpinBox(CommandOptions), valueNames[k], x + 62, 42, 57, 21);
    ValueFields[k]->setRange(INT16_MIN, INT16_MAX);
    ValueLabels[k] = Caption(layout, CommandOptions, "X:", labelNames[k], x, 45, 60, ValueFields[k]);
  }
  MeaningLabel = Place(layout, new QLabel(CommandOptions), "MeaningLabel", 134, 45, 255, 13);
  MeaningLabel->setTextFormat(Qt::PlainText);
  EffectField = Place(layout, new QComboBox(CommandOptions), "EffectField", 70, 42, 319, 21);
  EffectField->setAccessibleName("Effect");
  EffectField->setVisible(false);
  AddCommandButton = Place(layout, new QPushButton("Add Command", CommandOptions), "AddCommandButton", 8, 66, 100, 25);
  ChangeCommandButton = Place(layout, new QPushButton("Change Command", CommandOptions), "ChangeCommandButton", 116, 66, 100, 25);
  DeleteCommandButton = Place(layout, new QPushButton("Delete Command", CommandOptions), "DeleteCommandButton", 224, 66, 100, 25);

  // Wraps a handler in RunGuarded. f is captured by value because the connection outlives this
  // constructor, and the returned lambda takes no arguments, so values the signals carry are
  // dropped.
  auto run = [this](auto&& f) { return [this, f] { RunGuarded([&] { f(); }); }; };
  // A row's position is the command's index, as ShowCommands adds one row for each command read.
  // An empty selection is passed on as -1.
  connect(ListCommands, &QTreeWidget::itemSelectionChanged, this, run([this] {
            const QList<QTreeWidgetItem*> picked = ListCommands->selectedItems();
            program_.Picked.ChooseCommand(picked.isEmpty() ? -1 : ListCommands->indexOfTopLevelItem(picked.first()));
          }));
  connect(KindField, &QComboBox::currentIndexChanged, this, run([this] { ShowKind(); }));
  connect(ConditionField, &QComboBox::currentIndexChanged, this, run([this] { ShowMeaning(); }));
  connect(CommandFrameField, &QSpinBox::valueChanged, this, run([this] { ShowMeaning(); }));
  for (QSpinBox* field : ValueFields) connect(field, &QSpinBox::valueChanged, this, run([this] { ShowMeaning(); }));
  // The first value has a second connection, since it may hold the effect's number: typing or
  // setting it moves EffectField to the matching row.
  connect(ValueFields[0], &QSpinBox::valueChanged, this, run([this] { ShowEffect(); }));
  // activated comes only from the user's own choice, so ShowEffect can set the current row without
  // writing the value back.
  connect(EffectField, &QComboBox::activated, this, run([this] {
            if (EffectField->currentIndex() >= 0) ValueFields[0]->setValue(EffectField->currentData().toInt());
          }));
  for (auto [button, handler, check] : {std::tuple{AddCommandButton, &CommandsView::AddCommandClick, &CanAddCommand},
                                        {ChangeCommandButton, &CommandsView::ChangeCommandClick, &CanChangeCommand},
                                        {DeleteCommandButton, &CommandsView::DeleteCommandClick, &CanDeleteCommand}}) {
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
    context.actions.Follow(button, check);
  }
  FollowDocument(context, this, &CommandsView::DocumentChanged);
  FollowSelection(context, this, &CommandsView::SelectionChanged);
  // A change typed for the picked command and not applied is settled
  // before another moveable or animation is chosen.
  leaveCheck_ = program_.Picked.AddLeaveCheck([this] {
    // Starts as true so that an error inside SettlePending, which RunGuarded reports, does not
    // trap the user on this animation.
    bool leave = true;
    RunGuarded([&] { leave = SettlePending(); });
    return leave;
  });
  // The combo box signals only a real change of index, so ShowKind is called as well in case
  // Effect was already the current kind.
  KindField->setCurrentIndex(KindField->findData(static_cast<int>(CommandKind::Effect)));
  ShowKind();
}

// The check captures this view, so it must not stay registered after the view is gone.
CommandsView::~CommandsView() { program_.Picked.RemoveLeaveCheck(leaveCheck_); }

// The fields changed from the picked command and not applied: asked about
// as other unsaved input is. Yes changes the command (Change Command), No
// drops the change, Cancel keeps it and the choice as they are.
bool CommandsView::SettlePending() {
  // True means the move may go ahead. With no level, animation or command picked there is nothing
  // to compare the fields with.
  const int32_t a = program_.Picked.Animation(), row = program_.Picked.Command();
  if (!program_.Doc.IsOpen() || a < 0 || row < 0) return true;
  const TR2_Nivel& level = program_.Doc.Level();
  const std::optional<ReadCommand> r = CommandAt(level, {a, row});
  // Commands read past the declared ones cannot be edited, so differing fields are no pending
  // change.
  if (!r || r->PastDeclared) return true;
  // Against the command as the fields show it: a word the fields cannot
  // hold as it is (both condition bits) is no change of the user's.
  const AnimCommand typed = CommandOf(level, a, Typed());
  // Both sides go through CommandOf, so anything the fields cannot express is lost on both and
  // does not count as a difference.
  if (typed == CommandOf(level, a, FieldsOf(level, a, r->Command))) return true;
  const Game game = program_.Doc.LevelGame();
  switch (prompts_.Ask(Format("Command %d was changed in the fields (", row + 1) +
                           CommandText(level, game, a, typed, program_.SoundNameBook, program_.EffectNameBook) +
                           ") and not applied. Change it so before going on?",
                       kApplicationTitle)) {
    case Answer::Yes: {
      // ChangeCommandClick returns nothing, so the history's count before and after tells whether
      // the edit happened. It stays the same if the edit was refused or the user declined a late
      // frame.
      const uint64_t before = program_.Doc.History().Done();
      ChangeCommandClick();
      // Changed when the history took a step; a refused change keeps the choice.
      return program_.Doc.History().Done() != before;
    }
    case Answer::No: return true;
    case Answer::Cancel: return false;
  }
  return true;
}

void CommandsView::DocumentChanged(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved || change.What == DocumentChange::Kind::Sounds) return;
  if (change.What == DocumentChange::Kind::Opened) listedGame_ = 0;  // its game's effects, by the names read for it
  // The rows must exist before ShowPicked can select one of them, so this order matters here and
  // in SelectionChanged.
  ShowCommands();
  ShowPicked();
}

// A new animation refills both the list and the fields. Picking another command leaves the list's
// contents alone and only moves the highlight and fills the fields.
void CommandsView::SelectionChanged(Selection::Part part) {
  if (part == Selection::Part::Moveable || part == Selection::Part::Animation) ShowCommands();
  if (part == Selection::Part::Command || part == Selection::Part::Animation) ShowPicked();
}

// Every command the walk reads, the game's and those read past the
// block's declared ones (greyed: other data, never edited).
void CommandsView::ShowCommands() {
  // Without the blocker, clearing the list would signal an empty selection and reset the picked
  // command to -1.
  const QSignalBlocker quiet(ListCommands);
  ListCommands->clear();
  const int32_t a = program_.Picked.Animation();
  if (!program_.Doc.IsOpen() || a < 0) return;
  const TR2_Nivel& level = program_.Doc.Level();
  const Game game = program_.Doc.LevelGame();
  const BlockWalk walk = WalkBlock(level, a);
  QList<QTreeWidgetItem*> rows;
  for (size_t i = 0; i < walk.Commands.size(); ++i) {
    const ReadCommand& r = walk.Commands[i];
    const AnimCommand& c = r.Command;
    const CommandFields f = FieldsOf(level, a, c);
    // Rows are numbered from 1 for the reader while the selection counts from 0. Commands that are
    // not framed leave Frame and Condition blank.
    auto* item = new QTreeWidgetItem(
        {QString::number(i + 1), Q(std::string(RuleOf(c.Kind).Caption)), c.Framed() ? QString::number(f.Frame) : QString(),
         c.Framed() ? ConditionText(game, c, f.Where) : QString(),
         Q(CommandValuesText(game, c, program_.SoundNameBook, program_.EffectNameBook))});
    const QString text = Q(CommandText(level, game, a, c, program_.SoundNameBook, program_.EffectNameBook));
    item->setToolTip(4, text);
    // These rows stay in the list so that row positions keep matching command indexes.
    if (r.PastDeclared) {
      const QString why = "Not the game's: read from past the animation's declared commands, where its block is damaged. It cannot be edited.";
      for (int col = 0; col < 5; ++col) item->setForeground(col, palette().color(QPalette::Disabled, QPalette::Text));
      item->setToolTip(4, text + "\n" + why);
    }
    rows.append(item);
  }
  ListCommands->addTopLevelItems(rows);
}

// The picked command's row in view and its values in the fields; with no
// command picked the fields keep what was typed, for an Add.
void CommandsView::ShowPicked() {
  const int32_t row = program_.Picked.Command();
  {
    // The highlight follows the selection here, so the list must not report it back as a new
    // choice. The inner block ends the blocker before the fields are filled.
    const QSignalBlocker quiet(ListCommands);
    if (row >= 0 && row < ListCommands->topLevelItemCount()) {
      ListCommands->setCurrentItem(ListCommands->topLevelItem(row));
      ListCommands->scrollToItem(ListCommands->currentItem());
    } else {
      ListCommands->clearSelection();
    }
  }
  const int32_t a = program_.Picked.Animation();
  if (!program_.Doc.IsOpen() || a < 0 || row < 0) return;
  const std::optional<ReadCommand> r = CommandAt(program_.Doc.Level(), {a, row});
  if (!r) return;
  const CommandFields f = FieldsOf(program_.Doc.Level(), a, r->Command);
  KindField->setCurrentIndex(KindField->findData(static_cast<int>(f.Kind)));
  // A command without a frame leaves the frame and condition fields at their earlier values.
  if (r->Command.Framed()) {
    CommandFrameField->setValue(static_cast<int>(f.Frame));
    ConditionField->setCurrentIndex(static_cast<int>(f.Where));
  }
  for (size_t k = 0; k < 3; ++k) ValueFields[k]->setValue(static_cast<int>(f.Values[k]));
  // Setting the fields may already have run the handlers, but only for values that changed. This
  // last call brings captions, effect and meaning in line in every case.
  ShowKind();
}

// The fields the kind has, captioned for it; the others hidden.
void CommandsView::ShowKind() {
  // The item's data holds the kind, so the order of the combo box does not matter.
  const CommandKind kind = static_cast<CommandKind>(KindField->currentData().toInt());
  const bool framed = RuleOf(kind).Framed;
  CommandFrameField->setEnabled(framed);
  ConditionField->setEnabled(framed);
  const std::array<const char*, 3> captions = ValueCaptions(kind);
  // An effect is chosen by its name; its line of meaning is the row itself.
  const bool effect = kind == CommandKind::Effect;
  EffectField->setVisible(effect);
  // The first label has to point at whichever of the two fields is visible.
  ValueLabels[0]->setBuddy(effect ? static_cast<QWidget*>(EffectField) : ValueFields[0]);
  for (size_t k = 0; k < 3; ++k) {
    const bool has = *captions[k] != '\0';
    ValueLabels[k]->setVisible(has);
    // For an effect the first value field is only hidden: it still holds the number, which Typed
    // reads and EffectField writes to.
    ValueFields[k]->setVisible(has && !(effect && k == 0));
    if (has) {
      ValueLabels[k]->setText(captions[k]);
      ValueFields[k]->setAccessibleName(QString(captions[k]).remove(':'));
    }
  }
  MeaningLabel->setVisible(framed && !effect);
  ShowEffect();
  ShowMeaning();
}

void CommandsView::ShowEffect() {
  if (!program_.Doc.IsOpen()) return;
  const Game game = program_.Doc.LevelGame();
  const QSignalBlocker quiet(EffectField);
  // The names are listed again only when the game differs from the one last listed.
  // DocumentChanged sets listedGame_ to 0 to force this for a newly opened level.
  if (listedGame_ != VersionOf(game)) {
    listedGame_ = VersionOf(game);
    EffectField->clear();
    const GameRules& rules = RulesOf(game);
    // The game's own effects and the TRX ones share one run of numbers: counts of 10 and 2 would
    // list 0 to 11.
    for (int n = 0; n < rules.EffectCount + rules.TrxEffects; ++n)
      EffectField->addItem(QString("%1: ").arg(n) + Q(EffectCaption(program_.EffectNameBook, game, n)), n);
  }
  // A negative number finds no row and gets none, so row stays -1 and the box shows no choice. A
  // number added past the table stays listed until the next refill.
  const int n = ValueFields[0]->value();
  int row = EffectField->findData(n);
  if (row < 0 && n >= 0) {
    // A number past the game's table: listed as it is.
    EffectField->addItem(QString("%1: ").arg(n) + Q(EffectCaption(program_.EffectNameBook, game, n)), n);
    row = EffectField->count() - 1;
  }
  EffectField->setCurrentIndex(row);
}

void CommandsView::ShowMeaning() {
  const int32_t a = program_.Picked.Animation();
  const CommandFields f = Typed();
  // Without a framed kind, an open level and a picked animation there is no command to describe,
  // so the text is emptied and the condition captions stay as they were.
  if (!RuleOf(f.Kind).Framed || !program_.Doc.IsOpen() || a < 0) {
    MeaningLabel->clear();
    return;
  }
  const AnimCommand c = CommandOf(program_.Doc.Level(), a, f);
  // TR3's footprint reads the condition's bits as its foot: the choices say so.
  const bool foot = f.Kind == CommandKind::Effect && FootOf(program_.Doc.LevelGame(), c.Operands[1]).has_value();
  const char* const* captions = foot ? kFootCaptions : kConditionCaptions;
  // Only the texts change and the chosen index stays. The third entry reads "Water" or "Right
  // foot" but stands for the same Condition, and no index change is signalled that would call this
  // method again.
  for (int k = 0; k < 3; ++k) ConditionField->setItemText(k, captions[k]);
  const QString text = Q(CommandValuesText(program_.Doc.LevelGame(), c, program_.SoundNameBook, program_.EffectNameBook));
  MeaningLabel->setText(text);
  MeaningLabel->setToolTip(text);
}

// Reads every field, including those hidden or disabled for the kind.
CommandFields CommandsView::Typed() const {
  CommandFields f;
  f.Kind = static_cast<CommandKind>(KindField->currentData().toInt());
  f.Frame = CommandFrameField->value();
  // With nothing chosen the index is -1, which is raised to 0 and so read as land and water.
  f.Where = kConditions[std::max(0, ConditionField->currentIndex())];
  for (size_t k = 0; k < 3; ++k) f.Values[k] = ValueFields[k]->value();
  return f;
}

// One edit: a frame past the animation's end is asked about first (the
// game never reaches it); a refusal is told, and nothing changes.
void CommandsView::Run(CommandEditKind kind) {
  // The single path for all three edits. It leaves without a word when no level is open or no
  // animation is picked.
  const int32_t a = program_.Picked.Animation();
  if (!program_.Doc.IsOpen() || a < 0) return;
  const TR2_Nivel& level = program_.Doc.Level();
  // Add starts with -1, meaning the end of the block. With the third command picked (index 2) the
  // next line makes it 3, right behind it.
  CommandEdit edit{kind, a, kind == CommandEditKind::Add ? -1 : program_.Picked.Command(), Typed(), {}};
  // An added command follows the picked one, else the block's last.
  if (kind == CommandEditKind::Add && program_.Picked.Command() >= 0) edit.Index = program_.Picked.Command() + 1;
  // A deletion is described by the command as stored, not by whatever happens to be typed in the
  // fields.
  if (kind == CommandEditKind::Delete) {
    const std::optional<ReadCommand> r = CommandAt(level, {a, edit.Index});
    if (r) edit.Fields = FieldsOf(level, a, r->Command);
  }
  const CommandFields& f = edit.Fields;
  // Indexed by the edit's kind, so the order must match CommandEditKind.
  const char* verbs[] = {"Add", "Change", "Delete"};
  edit.Label = InContext(program_, std::string(verbs[static_cast<int>(kind)]) + " " +
                                       CommandText(level, program_.Doc.LevelGame(), a, CommandOf(level, a, f), program_.SoundNameBook,
                                                   program_.EffectNameBook));
  // Checked before the question about the frame, so the user is not asked to confirm an edit that
  // would be refused anyway. The refusal itself is told after RunCommandEdit.
  const Verdict verdict = CheckCommandEdit(program_.Doc, edit);
  if (verdict.Enabled() && kind != CommandEditKind::Delete && RuleOf(f.Kind).Framed) {
    const int frames = FrameCountOf(level, a);
    // The last frame itself passes: in an animation of 30 frames, 30 raises no question and 31
    // does.
    if (f.Frame > frames &&
        prompts_.Ask(Format("Frame %d lies past the animation's last frame (%d): the game never reaches it. Use it anyway?",
                            static_cast<int>(f.Frame), frames),
                     kApplicationTitle, Choices::YesCancel) != Answer::Yes)
      return;
  }
  const CommandEditDone done = RunCommandEdit(program_.Doc, edit);
  if (!done.Done) {
    TellRefusal(prompts_, done.Refused);
    return;
  }
  // The edit says which command to pick next; without one, nothing stays picked.
  program_.Picked.ChooseCommand(done.Pick.value_or(-1));
  // Called directly so that the fields show the stored command even when the picked index is the
  // same as before.
  ShowPicked();
}

void CommandsView::AddCommandClick() { Run(CommandEditKind::Add); }
void CommandsView::ChangeCommandClick() { Run(CommandEditKind::Change); }
void CommandsView::DeleteCommandClick() { Run(CommandEditKind::Delete); }

// The Delete key in the list deletes the picked command.
bool CommandsView::eventFilter(QObject* watched, QEvent* event) {
  // Returning true keeps the key from the list itself. Other events, and those of other widgets,
  // go on to the base class.
  if (watched == ListCommands && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    RunGuarded([&] { DeleteCommandClick(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace halvesk
