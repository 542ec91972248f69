#include "ui/uses_problems_view.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "catalogue/effect_names.h"
#include "level/game_rules.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/document_signal.h"
#include "ui/list_rows.h"
#include "ui/program.h"
#include "ui/selection_signal.h"

namespace halvesk {
namespace {

QString EffectRowText(const Program& program, int number) {
  const std::string name = EffectCaption(program.EffectNameBook, program.Doc.LevelGame(), number);
  const std::string plain = "Effect " + std::to_string(number);
  return Q(name == plain ? plain : plain + ": " + name);
}

// A field to type a name or number in, or to pick a row of: matching rows
// are offered in a list under it (a match inside a row, "footstep", cannot
// be completed in place).
QComboBox* Finder(QWidget* parent, QLabel* label, const char* caption) {
  auto* finder = new QComboBox(parent);
  finder->setEditable(true);
  finder->setInsertPolicy(QComboBox::NoInsert);
  finder->completer()->setCompletionMode(QCompleter::PopupCompletion);
  finder->completer()->setFilterMode(Qt::MatchContains);
  finder->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  finder->setAccessibleName(caption);
  label->setBuddy(finder);
  return finder;
}

// A finder emptied, quietly: the other one is in use.
void Empty(QComboBox* finder) {
  const QSignalBlocker quiet(finder);
  finder->setCurrentIndex(-1);
  finder->setEditText({});
}

// The effect a text names: a row of choices as it stands, "Effect N…", or a
// number alone.
std::optional<int> EffectOfText(const QString& text, const QComboBox* choices) {
  const int row = choices->findText(text);
  if (row >= 0) return choices->itemData(row).toInt();
  QString t = text.trimmed();
  if (t.startsWith("Effect ", Qt::CaseInsensitive)) t = t.mid(7);
  const int colon = t.indexOf(':');
  bool ok = false;
  const int n = (colon >= 0 ? t.left(colon) : t).trimmed().toInt(&ok);
  return ok && n >= 0 && n <= 0x3FFF ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

UsesAndProblemsView::UsesAndProblemsView(const Program& program, DocumentSignal& doc, SelectionSignal& selection, QWidget* parent)
    : QWidget(parent), program_(program) {
  setObjectName("ReviewPage");
  UsesBox = new QGroupBox("Uses of the sound:", this);
  FindLabel = new QLabel("F&ind sound:", UsesBox);
  FindSound = Finder(UsesBox, FindLabel, "Find sound:");
  FindEffectLabel = new QLabel("Find effec&t:", UsesBox);
  FindEffect = Finder(UsesBox, FindEffectLabel, "Find effect:");
  ListUses = NewTable(UsesBox, {"Moveable", "Animation", "Cue", "Frame", "Condition"}, "ListUses", "Uses of the sound:");
  ProblemsBox = new QGroupBox("Problems:", this);
  ListProblems = NewTable(ProblemsBox, {"Moveable", "Animation", "Cue", "Problem"}, "ListProblems", "Problems:");

  auto guarded = [this](void (UsesAndProblemsView::*handler)()) { return [this, handler] { RunGuarded([&] { (this->*handler)(); }); }; };
  connect(FindSound->lineEdit(), &QLineEdit::textEdited, this, guarded(&UsesAndProblemsView::FindSoundChange));
  connect(FindSound, &QComboBox::activated, this, guarded(&UsesAndProblemsView::FindSoundChange));
  connect(FindEffect->lineEdit(), &QLineEdit::textEdited, this, guarded(&UsesAndProblemsView::FindEffectChange));
  connect(FindEffect, &QComboBox::activated, this, guarded(&UsesAndProblemsView::FindEffectChange));
  connect(ListUses, &QTreeWidget::itemActivated, this, guarded(&UsesAndProblemsView::UsesActivated));
  connect(ListProblems, &QTreeWidget::itemActivated, this, guarded(&UsesAndProblemsView::ProblemsActivated));
  connect(&doc, &DocumentSignal::Changed, this,
          [this](const DocumentChange& change) { RunGuarded([&] { DocumentChanged(change); }); });
  // The level sound chosen is the one whose uses are listed.
  connect(&selection, &SelectionSignal::Changed, this, [this](Selection::Part part) {
    if (part == Selection::Part::Sound && program_.Picked.Sound()) RunGuarded([&] { ShowUsesOf(*program_.Picked.Sound()); });
  });
  RefreshUses();
}

// The sound typed or chosen under "Find sound:" is the one whose uses are
// listed; text that names no sound lists none.
void UsesAndProblemsView::FindSoundChange() {
  usesSound_ = SoundOfText(FindSound->currentText(), program_.Doc.Level(), program_.Doc.LevelGame(), FindSound);
  if (usesEffect_) {
    usesEffect_.reset();
    Empty(FindEffect);
  }
  RefreshUses();
}

// The effect typed or chosen under "Find effect:" has its commands listed
// in place of a sound's cues.
void UsesAndProblemsView::FindEffectChange() {
  usesEffect_ = EffectOfText(FindEffect->currentText(), FindEffect);
  if (usesEffect_) {
    usesSound_.reset();
    Empty(FindSound);
  }
  RefreshUses();
}

// The game's effects, and any other number the level's commands run.
void UsesAndProblemsView::ListEffects() {
  const QSignalBlocker quiet(FindEffect);
  FindEffect->clear();
  if (!program_.Doc.IsOpen()) return;
  const Game game = program_.Doc.LevelGame();
  const GameRules& rules = RulesOf(game);
  std::set<int> numbers;
  for (int n = 0; n < rules.EffectCount + rules.TrxEffects; ++n) numbers.insert(n);
  for (const CommandRow& r : ListCommands(program_.Doc.Level()))
    if (r.Read.Command.Kind == CommandKind::Effect) numbers.insert(EffectNumberOf(r.Read.Command.Operands[1]));
  for (const int n : numbers) FindEffect->addItem(EffectRowText(program_, n), n);
  FindEffect->setCurrentIndex(-1);
}

void UsesAndProblemsView::RefreshUses() {
  const LevelDocument& doc = program_.Doc;
  uses_ = doc.IsOpen() && usesSound_ ? CuesPlaying(doc.Level(), *usesSound_) : std::vector<CueRow>{};
  effectUses_ = doc.IsOpen() && usesEffect_ ? CommandsRunning(doc.Level(), *usesEffect_) : std::vector<CommandRow>{};
  if (usesEffect_) {
    UsesBox->setTitle(QString("Uses of %1 \u00B7 %2 command%3").arg(EffectRowText(program_, *usesEffect_)).arg(effectUses_.size()).arg(effectUses_.size() == 1 ? "" : "s"));
  } else {
    UsesBox->setTitle(usesSound_ ? QString("Uses of %1 \u00B7 %2 cue%3").arg(SoundRowText(program_, *usesSound_)).arg(uses_.size()).arg(uses_.size() == 1 ? "" : "s")
                                 : QString("Uses of the sound:"));
  }
  ListUses->headerItem()->setText(2, usesEffect_ ? "Command" : "Cue");
  const QSignalBlocker quiet(ListUses);
  ListUses->clear();
  QList<QTreeWidgetItem*> rows;
  for (const CueRow& c : uses_) {
    // The cue's number within its animation, as the command list shows it.
    const std::vector<CueRow> own = ListCues(doc.Level(), c.Moveable, c.Animation);
    const auto at = std::find(own.begin(), own.end(), c);
    rows.append(new QTreeWidgetItem(QStringList{MoveableText(program_, static_cast<int32_t>(c.Moveable)),
                                                QString("Animation #%1").arg(c.Animation),
                                                QString::number(at - own.begin() + 1), QString::number(c.Frame),
                                                ConditionName(c.Where)}));
  }
  // An effect's commands by their place in the block, as the Commands tab
  // numbers them; TR3's footprint says its foot.
  const Game game = doc.LevelGame();
  for (const CommandRow& r : effectUses_) {
    const int16_t word = r.Read.Command.Operands[1];
    const std::optional<std::string> foot = FootOf(game, word);
    rows.append(new QTreeWidgetItem(QStringList{MoveableText(program_, static_cast<int32_t>(r.Moveable)),
                                                QString("Animation #%1").arg(r.Animation), QString::number(r.Index + 1),
                                                QString::number(ShownFrame(doc.Level(), r.LevelAnimation, r.Read.Command.Frame())),
                                                foot ? Q(*foot) : QString(ConditionName(ConditionOfWord(word)))}));
  }
  ListUses->addTopLevelItems(rows);
}

void UsesAndProblemsView::RefreshProblems() {
  const LevelDocument& doc = program_.Doc;
  problems_ = doc.IsOpen() ? FindProblems(doc.Level(), doc.LevelGame()) : std::vector<CueProblem>{};
  ProblemsBox->setTitle(problems_.empty() ? QString("Problems:") : QString("Problems: %1").arg(problems_.size()));
  const QSignalBlocker quiet(ListProblems);
  ListProblems->clear();
  QList<QTreeWidgetItem*> rows;
  for (const CueProblem& p : problems_)
    rows.append(new QTreeWidgetItem(QStringList{p.WholeLevel ? QString("The level") : MoveableText(program_, static_cast<int32_t>(p.Moveable)),
                                                p.Animation > 0 ? QString("Animation #%1").arg(p.Animation) : QString(),
                                                p.Cue ? QString::number(*p.Cue) : p.Command ? QString("Command %1").arg(*p.Command) : QString(), QString::fromStdString(p.What)}));
  ListProblems->addTopLevelItems(rows);
}

// The Uses and Problems lists follow every change of the level; a new
// level lists its defined sounds under "Find sound:".
void UsesAndProblemsView::DocumentChanged(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;
  if (change.What == DocumentChange::Kind::Opened || change.What == DocumentChange::Kind::Sounds) {
    QStringList sounds;
    for (const int16_t id : DefinedSounds(program_.Doc.Level(), program_.Doc.LevelGame())) sounds.append(SoundRowText(program_, id));
    // Sounds the level plays without defining them can be found too.
    std::set<int16_t> played;
    for (const CueRow& c : ListCues(program_.Doc.Level())) played.insert(c.Sound);
    for (const int16_t id : played)
      if (!SoundDefined(program_.Doc.Level(), program_.Doc.LevelGame(), id)) sounds.append(SoundRowText(program_, id));
    const QSignalBlocker quiet(FindSound);
    const QString typed = FindSound->currentText();
    FindSound->clear();
    FindSound->addItems(sounds);
    FindSound->setCurrentIndex(-1);
    // Another level finds nothing yet; the same level, its sounds
    // redefined, goes on finding the sound it found.
    if (change.What == DocumentChange::Kind::Opened) {
      usesSound_.reset();
      usesEffect_.reset();
      ListEffects();
    } else {
      FindSound->setCurrentIndex(usesSound_ ? FindSound->findText(SoundRowText(program_, *usesSound_)) : -1);
      if (FindSound->currentIndex() < 0) FindSound->setEditText(typed);
    }
  }
  RefreshUses();
  RefreshProblems();
}

// Sets the field and the list from code. A sound that has no row gives index -1, which would leave
// the field blank, so the text is written separately as well.
void UsesAndProblemsView::ShowUsesOf(int16_t sound) {
  usesSound_ = sound;
  const QSignalBlocker quiet(FindSound);
  FindSound->setCurrentIndex(FindSound->findText(SoundRowText(program_, sound)));
  FindSound->setEditText(SoundRowText(program_, sound));
  RefreshUses();
}

void UsesAndProblemsView::UsesActivated() {
  const int row = ListUses->indexOfTopLevelItem(ListUses->currentItem());
  if (usesEffect_) {
    if (row < 0 || static_cast<size_t>(row) >= effectUses_.size()) return;
    const CommandRow& r = effectUses_[static_cast<size_t>(row)];
    if (CommandWanted) CommandWanted(r.Moveable, r.Animation, r.Index);
    return;
  }
  if (row < 0 || static_cast<size_t>(row) >= uses_.size()) return;
  const CueRow& c = uses_[static_cast<size_t>(row)];
  const std::vector<CueRow> own = ListCues(program_.Doc.Level(), c.Moveable, c.Animation);
  if (CueWanted) CueWanted(c.Moveable, c.Animation, static_cast<int32_t>(std::find(own.begin(), own.end(), c) - own.begin()) + 1);
}

void UsesAndProblemsView::ProblemsActivated() {
  const int row = ListProblems->indexOfTopLevelItem(ListProblems->currentItem());
  if (row < 0 || static_cast<size_t>(row) >= problems_.size()) return;
  // A copy: what the row leads to may change the level, and the rows with it.
  const CueProblem p = problems_[static_cast<size_t>(row)];
  if (p.SampleOrder) {
    if (SampleOrderWanted) SampleOrderWanted();
    return;
  }
  if (p.WholeLevel) return;
  if (p.Command) {
    if (CommandWanted) CommandWanted(p.Moveable, p.Animation, *p.Command - 1);
    return;
  }
  if (CueWanted) CueWanted(p.Moveable, p.Animation, p.Cue.value_or(0));
}

}  // namespace halvesk
