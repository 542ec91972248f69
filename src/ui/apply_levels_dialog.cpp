/*
 * Shows what carrying one moveable's cues would change in each target level, and holds the user's
 * choices until the caller asks for them. The targets come in already read and planned. ShowPlans
 * turns them into rows, one for each target in the same order, and Plan remakes the plans first
 * when the choice of animation changes. Nothing is written here: once the dialog is accepted the
 * caller reads Chosen, AllowUndefined and BringSounds. Restore ends in accept() just as Apply
 * does, so RestoreChosen has to be asked to tell the two apart.
 */
#include "ui/apply_levels_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/files.h"
#include "ui/application.h"
#include "ui/list_rows.h"
#include "ui/paths.h"
#include "ui/program.h"

namespace halvesk {

// moveable must be a valid index into the open level's Moveables, and program is kept by
// reference, so it has to outlive the dialog.
ApplyLevelsDialog::ApplyLevelsDialog(const Program& program, uint32_t moveable, int32_t animation, std::vector<CarryTarget> targets,
                                     QWidget* parent)
    : QDialog(parent), program_(program), moveable_(moveable), animation_(animation), targets_(std::move(targets)) {
  setWindowTitle("Apply to Levels");
  setObjectName("ApplyLevelsDialog");
  const LevelDocument& doc = program.Doc;
  const QString name =
      QString::fromStdString(MoveableCaption(program.Names.For(doc.LevelGame()), doc.Level().Moveables[moveable].ObjectID));
  // The open level is named by its whole path, and said to lie outside the
  // game folder when it does: a level of the same name may be listed below.
  QString from = PathText(doc.Path());
  const std::string folder = program.Folder.Folder();
  // With no game folder open there is nothing to lie outside of, so the note is left out.
  if (!folder.empty() && WholePathOf(FolderPart(doc.Path())) != WholePathOf(PathInFolder(folder, "")))
    from += QString(" (outside the game folder %1)").arg(PathText(folder));
  Heading = new QLabel(QString("Make the cues of %1 in the checked levels exactly those of %2:").arg(name, from), this);
  Heading->setWordWrap(true);
  ThisAnimation = new QRadioButton(QString("&This animation (%1)").arg(animation), this);
  ThisAnimation->setObjectName("ThisAnimation");
  EveryAnimation = new QRadioButton("&Every animation of the moveable", this);
  EveryAnimation->setObjectName("EveryAnimation");
  ThisAnimation->setChecked(true);
  ListChanges = NewTable(this, {"Level", "What changes"}, "ListChanges", "What changes in each level");
  BringSoundsBox = new QCheckBox("&Bring the sounds a level does not define from this level, with the cues", this);
  BringSoundsBox->setObjectName("BringSounds");
  BringSoundsBox->setToolTip("TR1: with their samples; TR2, TR3: the level's sample indices kept in the order the game loads them");
  BringSoundsBox->setChecked(true);
  AllowUndefinedBox = new QCheckBox("Carry cues whose sounds a level does not &define (they are silent there)", this);
  AllowUndefinedBox->setObjectName("AllowUndefined");
  auto* buttons = new QDialogButtonBox(this);
  ApplyButton = buttons->addButton("Apply", QDialogButtonBox::AcceptRole);
  ApplyButton->setObjectName("ApplyButton");
  RestoreButton = buttons->addButton("&Restore Previous Levels", QDialogButtonBox::ActionRole);
  RestoreButton->setObjectName("RestoreButton");
  // Whether there is a backup, and how many levels it holds, is read once, while the dialog is
  // built.
  RestoreButton->setEnabled(!program.Folder.Backup().empty());
  RestoreButton->setToolTip(QString("Put back the %1 level(s) the last Apply to Levels wrote, as they were").arg(program.Folder.Backup().size()));
  buttons->addButton(QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Heading);
  layout->addWidget(ThisAnimation);
  layout->addWidget(EveryAnimation);
  layout->addWidget(ListChanges, 1);
  layout->addWidget(BringSoundsBox);
  layout->addWidget(AllowUndefinedBox);
  layout->addWidget(buttons);
  resize(640, 420);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // An ActionRole button does not emit accepted(), so its click is handled here. restore_ is set
  // before accept() so that the caller finds it once the dialog has closed.
  connect(RestoreButton, &QPushButton::clicked, this, [this] {
    restore_ = true;
    accept();
  });
  // The two radio buttons exclude each other, so this one toggles whichever is clicked, and one
  // connection covers both. The other two boxes change only which plans are taken and how they are
  // worded, so they redraw without planning again.
  connect(ThisAnimation, &QRadioButton::toggled, this, [this] { RunGuarded([&] { Plan(); }); });
  connect(AllowUndefinedBox, &QCheckBox::toggled, this, [this] { RunGuarded([&] { ShowPlans(); }); });
  connect(BringSoundsBox, &QCheckBox::toggled, this, [this] { RunGuarded([&] { ShowPlans(); }); });
  // Each file was read once; the plans are made again from what was read.
  ShowPlans();
}

void ApplyLevelsDialog::Plan() {
  const LevelDocument& doc = program_.Doc;
  // No value stands for every animation of the moveable.
  const std::optional<int32_t> animation = ThisAnimation->isChecked() ? std::optional<int32_t>(animation_) : std::nullopt;
  for (CarryTarget& t : targets_)
    if (t.Refused.empty()) t.Plan = PlanCarry(doc.Level(), doc.LevelGame(), t.File.Level, moveable_, animation);
  ShowPlans();
}

// Rebuilds all rows from the plans at hand. Each takeable row starts checked again, so a check the
// user removed does not outlast a change of the options.
void ApplyLevelsDialog::ShowPlans() {
  ListChanges->clear();
  const bool allow = AllowUndefinedBox->isChecked(), bring = BringSoundsBox->isChecked();
  int takes = 0;
  for (const CarryTarget& t : targets_) {
    auto* row = new QTreeWidgetItem(ListChanges);
    row->setText(0, PathText(FileNamePart(t.Path)));
    row->setToolTip(0, PathText(t.Path));
    QString summary = QString::fromStdString(t.Summary(bring));
    const bool changes = t.Refused.empty() && t.Plan.CanCarry() && t.Plan.ChangedAnimations() > 0;
    if (changes && t.Plan.LeavesSilent(bring) && !allow) summary = "not written unless allowed below: " + summary;
    // As a save from the window writes a level, plain.
    if (t.Refused.empty() && t.File.Compressed && t.Plan.CanCarry() && t.Plan.ChangedAnimations() > 0)
      summary += " (written plain: it came in a ZLIB container)";
    row->setText(1, summary);
    row->setToolTip(1, summary);
    // Takes weighs the plan against both boxes. A row it turns down gets no check state and is
    // greyed, but still shows its summary, so the user can read why.
    if (t.Takes(allow, bring)) {
      row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
      row->setCheckState(0, Qt::Checked);
      ++takes;
    } else {
      row->setFlags(row->flags() & ~Qt::ItemIsEnabled);
    }
  }
  // takes counts the rows that can be taken, not those still checked: with every row unchecked by
  // hand Apply stays enabled and Chosen returns an empty list.
  ApplyButton->setEnabled(takes > 0);
  ListChanges->resizeColumnToContents(0);
}

// Row i stands for targets_[i], which holds because ShowPlans adds one row for every target,
// refused ones too. The result holds copies, so it stays valid after the dialog is gone.
std::vector<CarryTarget> ApplyLevelsDialog::Chosen() const {
  std::vector<CarryTarget> chosen;
  const bool allow = AllowUndefined();
  for (int i = 0; i < ListChanges->topLevelItemCount(); ++i) {
    const CarryTarget& t = targets_[static_cast<size_t>(i)];
    if (t.Takes(allow, BringSounds()) && ListChanges->topLevelItem(i)->checkState(0) == Qt::Checked) chosen.push_back(t);
  }
  return chosen;
}

bool ApplyLevelsDialog::AllowUndefined() const { return AllowUndefinedBox->isChecked(); }
bool ApplyLevelsDialog::BringSounds() const { return BringSoundsBox->isChecked(); }

}  // namespace halvesk
