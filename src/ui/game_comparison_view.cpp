/*
 * Shows how the chosen moveable's animation, and the cues in it, stand in the other levels of the
 * game folder, and writes those cues to the levels the user picks. Refresh builds the rows on the
 * window's thread and leaves one job for a worker thread; Work compares level by level and posts
 * the results back, and Compared fills the rows in. Each Refresh raises generation_, and a job
 * carries the number it was made under, so late results are told from current ones. mutex_ guards
 * the job slot and the busy and stopping flags. Applying reads the target levels, asks in a
 * dialog, then writes them or puts earlier content back.
 */
#include "ui/game_comparison_view.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "anim/sound_commands.h"
#include "platform/bytes.h"
#include "ui/application.h"
#include "ui/apply_levels_dialog.h"
#include "ui/document_signal.h"
#include "ui/folder_signal.h"
#include "ui/list_rows.h"
#include "ui/paths.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/selection_signal.h"

namespace halvesk {
namespace {

// How the animation's cues stand in the other level, in a few words.
QString CuesText(const AnimationComparison& c) {
  switch (c.Standing) {
    case AnimationStanding::Same: return "same";
    case AnimationStanding::Differs: {
      // The differences are counted by kind, and the map puts the kinds in the order of their enum
      // values: two of one kind and one of a later kind read "differs: 2 ..., 1 ...", each number
      // followed by the kind's name.
      std::map<CueMismatch, int> counts;
      for (const CueDifference& d : c.Differences) ++counts[d.Change];
      QString text = "differs:";
      bool first = true;
      for (const auto& [change, n] : counts) {
        text += QString(first ? " %1 %2" : ", %1 %2").arg(n).arg(CueMismatchName(change));
        first = false;
      }
      return text;
    }
    // A dash, not "not written": the moveable isn't in that level, which the Moveable column says
    // too with "absent".
    case AnimationStanding::MoveableAbsent: return "-";
    case AnimationStanding::AnimationAbsent: return "not written: no such animation there";
    case AnimationStanding::OtherAnimationCount: return "not written: other animations";
    case AnimationStanding::OtherFrameCount: return "not written: other frame count";
    case AnimationStanding::Damaged: return "not written: damaged block";
  }
  // Reached only by a value outside the cases above; the cell is then blank.
  return {};
}

}  // namespace

// Builds the widgets, connects the three sources of change to Refresh, then starts the worker. The
// references to program, prompts and folder are kept, so those objects must outlive the view.
GameComparisonView::GameComparisonView(Program& program, Prompts& prompts, DocumentSignal& doc, SelectionSignal& selection,
                                       FolderSignal& folder, QWidget* parent)
    : QWidget(parent), program_(program), prompts_(prompts), folder_(folder) {
  setObjectName("GameComparison");
  CompareLabel = new QLabel(this);
  CompareLabel->setObjectName("CompareLabel");
  CompareLabel->setWordWrap(true);
  ListComparison = NewTable(this, {"Level", "Cues", "Moveable", "Animations"}, "ListComparison", "Across the levels");
  ApplyToLevels = new QPushButton("&Apply to Levels...", this);
  ApplyToLevels->setObjectName("ApplyToLevels");
  // Room for the whole caption, its mnemonic's '&' counted, as the form's
  // buttons are given (some styles' size hints leave less).
  const int need = ApplyToLevels->fontMetrics().horizontalAdvance(ApplyToLevels->text()) + 16;
  ApplyToLevels->setMinimumWidth(need);
  ApplyToLevels->resize(std::max(need, ApplyToLevels->sizeHint().width()), ApplyToLevels->sizeHint().height());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(CompareLabel);
  layout->addWidget(ListComparison, 1);
  layout->addWidget(ApplyToLevels, 0, Qt::AlignRight);
  connect(ApplyToLevels, &QPushButton::clicked, this, [this] { RunGuarded([&] { ApplyToLevelsClick(); }); });
  connect(&doc, &DocumentSignal::Changed, this, [this](const DocumentChange&) { RunGuarded([&] { Refresh(); }); });
  // Other parts of the selection don't enter into the comparison, so they don't restart it.
  connect(&selection, &SelectionSignal::Changed, this, [this](Selection::Part part) {
    if (part == Selection::Part::Moveable || part == Selection::Part::Animation) RunGuarded([&] { Refresh(); });
  });
  connect(&folder, &FolderSignal::Changed, this, [this] { RunGuarded([&] { Refresh(); }); });
  // Started in the body, when the mutex, the conditions and the job slot that Work uses are
  // already constructed.
  worker_ = std::thread([this] { Work(); });
  // The signals tell only of later changes; this call shows what is open and chosen already.
  Refresh();
}

// The flag is set under the mutex so that the worker can't miss it between testing its condition
// and going to sleep. The join must come before the members are destroyed, since Work uses them to
// its end. Work looks at the flag only between jobs, so a comparison under way is finished first.
GameComparisonView::~GameComparisonView() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// The thread: the newest job asked for, compared level by level; its
// results go to the window's thread, which shows them if nothing newer was
// asked for meanwhile.
void GameComparisonView::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The condition also covers a job left before the thread first waits, when the notification
    // had no one to wake.
    wake_.wait(lock, [&] { return stopping_ || job_; });
    if (stopping_) return;
    Job job = std::move(*job_);
    // A moved-from optional still holds a value, so it is emptied by hand; otherwise the loop
    // would take the same job again.
    job_.reset();
    busy_ = true;
    // The comparisons run unlocked, so that Refresh can leave a newer job without waiting for
    // them.
    lock.unlock();
    std::vector<std::pair<int, AnimationComparison>> results;
    try {
      for (const auto& [row, other] : job.Others) {
        if (generation_ != job.Generation) break;  // a newer one waits
        results.push_back({row, CompareAnimation(*job.Here, job.Moveable, job.Animation, other->Level)});
      }
    } catch (const std::exception&) {
      results.clear();  // shown as not compared
    }
    // Posted even when the results are empty or cut short. Compared drops them if a newer
    // generation exists; if not, it marks this one as shown, which ends WaitForComparisons. The
    // post comes before busy_ is cleared, so whoever sees the worker idle finds the results
    // already in the event queue.
    QMetaObject::invokeMethod(
        this, [this, generation = job.Generation, results] { RunGuarded([&] { Compared(generation, results); }); }, Qt::QueuedConnection);
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

// Blocks until the rows belong to the newest generation, for at most 100 rounds. It must run on
// the window's thread, where the posted results are delivered.
void GameComparisonView::WaitForComparisons() {
  for (int round = 0; round < 100 && shown_ != generation_; ++round) {
    {
      std::unique_lock lock(mutex_);
      // Both are tested, as a job may be waiting that the worker hasn't taken yet.
      idle_.wait(lock, [&] { return !busy_ && !job_; });
    }
    // Delivers the posted Compared. The events handled next may call Refresh and start a new
    // generation, hence the further rounds.
    QCoreApplication::sendPostedEvents(this);
    QCoreApplication::processEvents();
  }
}

// The comparisons of the levels' rows.
void GameComparisonView::Compared(int generation, const std::vector<std::pair<int, AnimationComparison>>& results) {
  // Refresh clears the list, so the row numbers in older results would point at rows that have
  // since been replaced.
  if (generation != generation_) return;
  shown_ = generation;
  for (const auto& [index, c] : results) {
    QTreeWidgetItem* row = ListComparison->topLevelItem(index);
    if (!row) continue;
    row->setText(1, CuesText(c));
    // OtherMoveable is empty where the level lacks the moveable; its animation count is then left
    // blank.
    row->setText(2, c.OtherMoveable ? QString::number(*c.OtherMoveable) : QString("absent"));
    row->setText(3, c.OtherMoveable ? QString::number(c.AnimationsThere) : QString());
    QStringList detail;
    for (const CueDifference& d : c.Differences) {
      auto cue = [](const std::optional<CueRow>& r) {
        return r ? QString("frame %1, sound %2, %3").arg(r->Frame).arg(r->Sound).arg(ConditionName(r->Where)) : QString("none");
      };
      detail << QString("%1: %2 here, %3 there").arg(CueMismatchName(d.Change), cue(d.Here), cue(d.There));
    }
    if (!detail.isEmpty()) row->setToolTip(1, detail.join('\n'));
  }
  for (int column = 0; column < 3; ++column) ListComparison->resizeColumnToContents(column);
}

// Rebuilds the list for the current document, choice and folder. The generation is raised first,
// which makes the worker give up an older job at its next level. Each return that leaves no job
// sets shown_ to the new generation, as no results will come to do it.
void GameComparisonView::Refresh() {
  ++generation_;
  ListComparison->clear();
  const LevelDocument& doc = program_.Doc;
  const int32_t m = program_.Picked.Moveable();
  const int32_t levelAnimation = program_.Picked.Animation();
  const bool ready = doc.IsOpen() && m >= 0 && !program_.Folder.Folder().empty();
  if (program_.Folder.Folder().empty()) {
    CompareLabel->setText("Open a game folder (File, Open Game Folder...) to compare the chosen moveable across its levels.");
    shown_ = generation_;
    return;
  }
  if (!ready) {
    CompareLabel->setText("Choose a moveable to compare it across the folder's levels.");
    shown_ = generation_;
    return;
  }
  const TR2_Nivel& level = doc.Level();
  const uint32_t moveable = static_cast<uint32_t>(m);
  const int32_t first = level.Moveables[moveable].Animation;
  // The picked animation is numbered across the whole level, the job's within the moveable and
  // from 1: with a first animation of 120, a picked 123 gives 4. With none picked, the moveable's
  // first is compared.
  const int32_t animation = levelAnimation >= 0 ? levelAnimation - first + 1 : 1;
  const QString name = QString::fromStdString(MoveableCaption(program_.Names.For(doc.LevelGame()), level.Moveables[moveable].ObjectID));
  if (AnimationCountOf(level, m) <= 0) {
    CompareLabel->setText(name + " has no animations to compare.");
    shown_ = generation_;
    return;
  }
  CompareLabel->setText(QString("%1, animation %2, in each level of the folder:").arg(name).arg(animation));
  const std::optional<FileStamp> open = StampOf(doc.Path());
  Job job;
  job.Moveable = moveable;
  job.Animation = animation;
  int index = 0;
  for (const FolderLevel& other : program_.Folder.Levels()) {
    auto* row = new QTreeWidgetItem(ListComparison);
    row->setText(0, PathText(FileNamePart(other.Path)));
    row->setToolTip(0, PathText(other.Path));
    // Counted for each row, also those that aren't compared, so it equals the row's place in the
    // list. If rows 0 and 1 are a refused level and the open one, the next level goes into the job
    // with 2.
    const int at = index++;
    if (!other.File) {
      row->setText(1, "refused: " + QString::fromStdString(other.Refused));
      continue;
    }
    if (IsFile(other, doc.Path(), open)) {
      row->setText(1, "the open level");
      continue;
    }
    // Levels of another game are listed but not compared.
    if (*other.File->Layout != doc.LevelGame()) {
      row->setText(1, QString("another game (TR%1)").arg(VersionOf(*other.File->Layout)));
      continue;
    }
    row->setText(1, "comparing...");
    job.Others.push_back({at, other.File});
  }
  for (int column = 0; column < 3; ++column) ListComparison->resizeColumnToContents(column);
  if (job.Others.empty()) {
    shown_ = generation_;
    return;
  }
  // The thread compares a copy: the level may change meanwhile.
  job.Here = std::make_shared<const TR2_Nivel>(level);
  job.Generation = generation_;
  {
    std::lock_guard lock(mutex_);
    // There is one slot: a job the worker hasn't taken yet is replaced, so only the newest waits.
    job_ = std::move(job);
  }
  wake_.notify_all();
}

// Writes the chosen animation's cues to other levels of the folder, or puts back what an earlier
// run replaced. Cancelling or an error in any step ends it there, through RunFolderWork's false.
void GameComparisonView::ApplyToLevelsClick() {
  const LevelDocument& doc = program_.Doc;
  if (!doc.IsOpen() || program_.Picked.Moveable() < 0) return;
  const uint32_t moveable = static_cast<uint32_t>(program_.Picked.Moveable());
  const int32_t levelAnimation = program_.Picked.Animation();
  // Numbered as in Refresh, from 1 within the moveable.
  const int32_t animation = levelAnimation >= 0 ? levelAnimation - doc.Level().Moveables[moveable].Animation + 1 : 1;
  std::vector<std::string> paths;
  const std::optional<FileStamp> open = StampOf(doc.Path());
  for (const FolderLevel& other : program_.Folder.Levels()) {
    // Keeps the same levels that Refresh compares: read without refusal, of the same game, and not
    // the open one.
    if (!other.File || *other.File->Layout != doc.LevelGame() || IsFile(other, doc.Path(), open)) continue;
    paths.push_back(other.Path);
  }
  // Each level is read once, off the window's thread, with progress.
  std::vector<CarryTarget> read;
  if (!RunFolderWork("Reading the levels...", [&](const Progress& progress) {
        read = ReadCarryTargets(paths, doc.Level(), doc.LevelGame(), moveable, animation, progress);
      }))
    return;
  ApplyLevelsDialog dialog(program_, moveable, animation, std::move(read), this);
  if (!prompts_.Run(dialog)) return;
  // The dialog can be accepted for either of two things; putting back ends here and writes no
  // cues.
  if (dialog.RestoreChosen()) {
    FolderRestore restore;
    if (!RunFolderWork("Putting the levels back...",
                       [&](const Progress& progress) { restore = RestoreFolder(program_.Folder.Backup(), progress); }))
      return;
    program_.Folder.TakeRestore(restore);
    const Restored& done = restore.Done;
    std::string text = std::to_string(done.PutBack.size()) + (done.PutBack.size() == 1 ? " level was" : " levels were") +
                       " put back as they were before Apply to Levels.";
    for (const auto& [path, why] : done.Left) text += "\n" + path + " was not put back: " + why + ".";
    prompts_.Message(text, "Apply to Levels", done.Left.empty() ? MsgIcon::None : MsgIcon::Warning);
    return;
  }
  std::vector<CarryTarget> targets = dialog.Chosen();
  FolderCarry carry;
  if (!RunFolderWork("Writing the levels...", [&](const Progress& progress) {
        carry = CarryToFolder(doc.Level(), targets, dialog.AllowUndefined(), dialog.BringSounds(), progress);
      }))
    return;
  // Copied out first, because carry is moved from in the next step. The numbers are indices into
  // targets, which the report uses to name the levels.
  const std::vector<size_t> written = carry.Written;
  // Kept on disk too, so that a later run can put the levels back.
  const std::string notKept = program_.Folder.TakeCarry(std::move(carry));
  // Not an error of the writing itself, so the report of the written levels still follows.
  if (!notKept.empty())
    prompts_.Message("The levels were written, but their previous content could not be kept for a later run (" + notKept +
                         "): this window can still put them back.",
                     "Apply to Levels", MsgIcon::Warning);
  QString text = written.empty() ? QString("No level needed a change: nothing was written.")
                                 : QString("The cues were written to %1 level%2:").arg(written.size()).arg(written.size() == 1 ? "" : "s");
  for (const size_t i : written) {
    text += "\n" + PathText(FileNamePart(targets[i].Path));
    if (targets[i].SoundsBrought > 0)
      text += QString(" (%1 brought in)").arg(targets[i].SoundsBrought == 1 ? QString("1 sound") : QString("%1 sounds").arg(targets[i].SoundsBrought));
  }
  if (!written.empty()) text += "\n\nApply to Levels... can put them back as they were, in this run or a later one.";
  prompts_.Message(text.toStdString(), "Apply to Levels", MsgIcon::None);
}

// Runs a step over the folder's levels off the window's thread; an error
// is told in a box. False when it failed or was cancelled.
bool GameComparisonView::RunFolderWork(const std::string& label, const std::function<void(const Progress&)>& work) {
  try {
    // The callers' work fills their local variables by reference, so RunWork must not return
    // before the work has ended.
    return prompts_.RunWork(this, "Apply to Levels", label, work);
  } catch (const std::exception& e) {
    prompts_.Message(e.what(), "Apply to Levels", MsgIcon::Error);
    return false;
  }
}

}  // namespace halvesk
