#include "ui/level_sounds_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "anim/cue_list.h"
#include "catalogue/sound_names.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/cue_actions.h"
#include "ui/document_signal.h"
#include "ui/elided_label.h"
#include "ui/list_rows.h"
#include "ui/program.h"
#include "ui/selection_signal.h"
#include "ui/view_context.h"

namespace halvesk {

LevelSoundsView::LevelSoundsView(ViewContext& context, QWidget* parent)
    : QGroupBox("Used Sounds Levels:", parent), program_(context.program), prompts_(context.prompts) {
  FormLayout& layout = context.layout;
  ListBox1 = Place(layout, new QListWidget(this), "ListBox1", 8, 16, 137, 169);
  MakePickList(ListBox1, "Used Sounds Levels:");
  SoundIdLabel = Place(layout, new QLabel("Sound &ID:", this), "SoundIdLabel", 8, 192, 53, 13);
  SoundIdField = Place(layout, new QLineEdit(this), "SoundIdField", 64, 188, 49, 21);
  SoundIdField->setAccessibleName("Sound ID:");
  SoundIdLabel->setBuddy(SoundIdField);
  Button4 = Place(layout, new QPushButton("Play Sound", this), "Button4", 32, 216, 89, 25);
  Button4->setAccessibleName("Play Sound (level sound)");
  Button4->setAutoDefault(false);
  // What does not fit ends in "…", and the tooltip holds it whole.
  SoundInfo = Place(layout, new ElidedLabel(parent), "SoundInfo", 400, 299, 153, 13);
  SoundInfo->setAccessibleName("Picked sound");

  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { RunGuarded([&] { ListBox1Click(); }); });
  connect(SoundIdField, &QLineEdit::textEdited, this, [this] { RunGuarded([&] { SoundIdFieldChange(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { RunGuarded([&] { Button4Click(); }); });
  FollowDocument(context, this, &LevelSoundsView::DocumentChanged);
  FollowSelection(context, this, &LevelSoundsView::SelectionChanged);
  FollowBank(context, this, &LevelSoundsView::BankChanged);
  context.actions.Follow(Button4, CanPlaySound);
}

void LevelSoundsView::DocumentChanged(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Sounds) {
    // The level defines other sounds: the rows again, and the chosen
    // sound's row, Play and line as they now stand.
    FillRows();
    SelectionChanged(Selection::Part::Sound);
    return;
  }
  if (change.What != DocumentChange::Kind::Opened) return;
  SoundIdField->clear();
  SoundIdField->setToolTip(QString());
  Describe(std::nullopt);
  FillRows();
}

// The level's sounds by row, as the editor keeps them; a named sound says
// its name when pointed at.
void LevelSoundsView::FillRows() {
  const EditorState& e = program_.Editor;
  const Game version = program_.Doc.LevelGame();
  const std::vector<int16_t> defined = DefinedSounds(program_.Doc.Level(), version);
  QStringList rows;
  for (size_t i = 0; i < defined.size() && i < e.RowSoundIDs.size(); ++i) rows.append(Q(Format("Sound #%d", e.RowSoundIDs[i])));
  const QSignalBlocker quiet(ListBox1);
  SetRows(ListBox1, rows);
  for (int i = 0; i < ListBox1->count(); ++i) {
    const int16_t id = e.RowSoundIDs[static_cast<size_t>(i)];
    const std::string& name = SoundName(program_.SoundNameBook, version, id);
    ListBox1->item(i)->setToolTip(name.empty() ? QString() : Q(SoundCaption(program_.SoundNameBook, version, id)));
  }
}

void LevelSoundsView::SelectionChanged(Selection::Part part) {
  const Selection& picked = program_.Picked;
  if (part == Selection::Part::Sound) {
    // The chosen sound's row picked and in view; none when the level does
    // not define it.
    int row = -1;
    for (int i = 0; picked.Sound() && i < ListBox1->count() && row < 0; ++i)
      if (program_.Editor.RowSoundIDs[static_cast<size_t>(i)] == *picked.Sound()) row = i;
    const QSignalBlocker quiet(ListBox1);
    if (row >= 0) {
      ListBox1->setCurrentRow(row);
      ListBox1->scrollToItem(ListBox1->item(row));
    } else {
      ListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
    }
    if (picked.Sound() && TypedSound() != picked.Sound()) SoundIdField->setText(QString::number(*picked.Sound()));
  }
  // The line under the list describes the sound last brought into view:
  // the picked cue's or the level sound's; typed text that names no sound
  // says what is wrong with it. Another moveable leaves no cue of the one
  // before described: the line goes back to the level sound, if any.
  if ((part == Selection::Part::Sound || part == Selection::Part::Moveable) && !picked.SoundProblem().empty()) {
    described_.reset();
    ShowLine(Q(picked.SoundProblem()));
    return;
  }
  if (part == Selection::Part::Moveable) {
    Describe(program_.Doc.IsOpen() ? picked.Sound() : std::nullopt);
    return;
  }
  if (const std::optional<int16_t> id = SoundInHand(program_, part)) Describe(id);
}

// Another bank: the line tells the samples of the sound it describes from it.
void LevelSoundsView::BankChanged() {
  if (described_) Describe(described_);
}

void LevelSoundsView::Describe(std::optional<int16_t> id) {
  described_ = id;
  ShowLine(id ? LookAtSound(program_, *id).Line : QString());
}

void LevelSoundsView::ShowLine(const QString& line) {
  SoundInfo->setText(line);
  SoundInfo->setToolTip(line);
}

void LevelSoundsView::ListBox1Click() {
  const int row = SelectedRow(ListBox1);
  if (row < 0) return;
  const int16_t id = program_.Editor.RowSoundIDs[static_cast<size_t>(row)];
  SoundIdField->setText(QString::number(id));
  SoundIdField->setToolTip(QString());
  program_.Picked.ChooseSound(id);
}

// The sound Add and Replace use: the ID typed under the level sound list,
// which picking a row there fills in; nothing while the field holds no
// sound of the game.
std::optional<int16_t> LevelSoundsView::TypedSound() const {
  bool ok = false;
  const int id = SoundIdField->text().trimmed().toInt(&ok);
  if (!ok || !SoundIdInRange(program_.Doc.Level(), program_.Doc.LevelGame(), id)) return std::nullopt;
  return static_cast<int16_t>(id);
}

// What is wrong with the text typed under "Sound ID:", or nothing when it
// is empty or names a sound of the game.
QString LevelSoundsView::TypedProblem() const {
  const QString text = SoundIdField->text().trimmed();
  if (text.isEmpty() || TypedSound()) return QString();
  const Game version = program_.Doc.LevelGame();
  const QString past = SoundNumberProblem(text, program_.Doc.Level(), version);
  if (!past.isEmpty()) return past;
  return QString("\"%1\" is no sound ID: type a whole number from 0 to %2").arg(text).arg(SoundIdCount(program_.Doc.Level(), version) - 1);
}

// A typed ID picks its row when the level defines the sound, and no row
// when it does not; an ID the game has no room for is told where it was
// typed, and on the buttons that need a sound.
void LevelSoundsView::SoundIdFieldChange() {
  const QString problem = program_.Doc.IsOpen() ? TypedProblem() : QString();
  SoundIdField->setToolTip(problem);
  if (!problem.isEmpty()) {
    program_.Picked.RefuseSound(problem.toStdString());
    return;
  }
  const std::optional<int16_t> id = TypedSound();
  if (id && Silent(program_, *id))
    SoundIdField->setToolTip(Q(Format("The level does not define Sound #%d: a cue of it is silent", *id)));
  program_.Picked.ChooseSound(id);
}

void LevelSoundsView::Button4Click() {
  const std::optional<int16_t> id = program_.Picked.Sound();
  if (BankMissing(program_, prompts_, id)) return;
  if (!id || Silent(program_, *id)) return;
  PlaySound(program_, *id);
}

}  // namespace halvesk
