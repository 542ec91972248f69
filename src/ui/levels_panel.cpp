/*
 * Lists a game folder's level files, reads them on a worker thread and shows them as rows. The
 * worker touches neither the widgets nor program_.Folder: it posts each level, then the end of the
 * scan, to the window's thread, where Add and Finished pass them to program_.Folder. The rows are
 * rebuilt from there whenever the folder signal reports a change. Each scan has its own cancel
 * flag and generation number, so that an earlier scan can be stopped and its late reports dropped.
 */
#include "ui/levels_panel.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "level/level_check.h"
#include "ui/application.h"
#include "ui/document_signal.h"
#include "ui/folder_signal.h"
#include "ui/list_rows.h"
#include "ui/paths.h"
#include "ui/program.h"

namespace halvesk {

LevelsPanel::LevelsPanel(Program& program, DocumentSignal& doc, FolderSignal& folder, QWidget* parent)
    : QWidget(parent), program_(program), folder_(folder) {
  setObjectName("LevelsPanel");
  FolderLabel = new QLabel("No game folder open: File, Open Game Folder... lists a game's levels.", this);
  FolderLabel->setObjectName("FolderLabel");
  FolderLabel->setWordWrap(true);
  ListLevels = NewTable(this, {"Level", "Game", "Size", "Problems"}, "ListLevels", "Levels");
  ScanProgress = new QProgressBar(this);
  ScanProgress->setObjectName("ScanProgress");
  ScanProgress->setAccessibleName("Reading the levels");
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  RescanButton = new QPushButton("&Rescan", this);
  RescanButton->setObjectName("RescanButton");
  RescanButton->setToolTip("Read the folder's levels again, as they are now");
  RescanButton->setEnabled(false);
  ScanProgress->hide();
  CancelButton->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(FolderLabel);
  layout->addWidget(ListLevels, 1);
  auto* bar = new QHBoxLayout;
  bar->addWidget(ScanProgress, 1);
  bar->addWidget(CancelButton);
  bar->addStretch();  // taken only while the progress bar is hidden
  bar->addWidget(RescanButton);
  layout->addLayout(bar);
  watcher_ = new QFileSystemWatcher(this);
  rescanTimer_ = new QTimer(this);
  rescanTimer_->setSingleShot(true);
  // Each notice starts the 400 ms again: changes at 0, 100 and 300 ms lead to one Rescan at about
  // 700 ms.
  rescanTimer_->setInterval(400);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, rescanTimer_, qOverload<>(&QTimer::start));
  connect(watcher_, &QFileSystemWatcher::fileChanged, rescanTimer_, qOverload<>(&QTimer::start));
  connect(rescanTimer_, &QTimer::timeout, this, [this] { RunGuarded([&] { Rescan(); }); });
  connect(RescanButton, &QPushButton::clicked, this, [this] { RunGuarded([&] { Rescan(); }); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { RunGuarded([&] { CancelScan(); }); });
  connect(ListLevels, &QTreeWidget::itemActivated, this, [this] { RunGuarded([&] { Activated(); }); });
  connect(&folder_, &FolderSignal::Changed, this, [this] { RunGuarded([&] { ShowLevels(); }); });
  connect(&doc, &DocumentSignal::Changed, this, [this](const DocumentChange& change) { RunGuarded([&] { DocumentChanged(change); }); });
}

// A std::thread destroyed while joinable ends the program, so the worker is joined first.
LevelsPanel::~LevelsPanel() { StopWorker(); }

// Sets the flag before joining, or the join would last until the whole folder is read. It blocks
// the caller until the scan ends; reports already posted stay in the event queue.
void LevelsPanel::StopWorker() {
  if (cancel_) cancel_->store(true);
  if (worker_.joinable()) worker_.join();
}

void LevelsPanel::Rescan() {
  if (program_.Folder.Folder().empty()) return;
  // This scan covers the change the timer was waiting to report, so the folder is not read a
  // second time for it.
  rescanTimer_->stop();
  // A scan under way is stopped and begun again.
  const std::string folder = program_.Folder.Folder();  // OpenFolder replaces the folder it names
  OpenFolder(folder);
}

void LevelsPanel::OpenFolder(const std::string& folder) {
  StopWorker();
  // Raised once the old worker has ended: its reports still queued carry the old number, say 3
  // against 4 now, and are dropped when they arrive.
  ++generation_;
  FolderLabel->setText(PathText(folder));
  // The files are listed here, so that a folder that cannot be read is
  // told at once; they are read on the worker.
  const std::vector<std::string> paths = LevelFilesIn(folder);
  if (paths.empty()) FolderLabel->setText(PathText(folder) + ": no level files (.phd, .tr2, .tub) in this folder");
  // Watched as it is now: a level replaced by a rename is a new file.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  QStringList watched{PathText(folder)};
  for (const std::string& p : paths) watched.append(PathText(p));
  watcher_->addPaths(watched);
  RescanButton->setEnabled(true);
  ScanProgress->setRange(0, static_cast<int>(paths.size()));
  ScanProgress->setValue(0);
  ScanProgress->setVisible(!paths.empty());
  CancelButton->setVisible(!paths.empty());
  program_.Folder.Open(folder);
  // No files, no thread: the scan ends here, and Scanning() is false because StopWorker has joined
  // the last worker.
  if (paths.empty()) {
    program_.Folder.EndScan(true);
    return;
  }
  finished_ = false;
  // A new flag for each scan, shared with the thread, so that a cancel meant for the scan before
  // cannot stop this one.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const int generation = generation_;
  QPointer<LevelsPanel> self(this);
  worker_ = std::thread([self, generation, paths, cancel = cancel_] {
    ScanLevels(paths, *cancel, [&](const FolderLevel& read, size_t, size_t) {
      // Each level is handed to the window's thread, which lists it.
      auto level = std::make_shared<FolderLevel>(read);
      // Posted to qApp, which outlives the panel, so the call may arrive after the panel is gone;
      // self is then null. It is tested on the window's thread, where the panel is also destroyed.
      QMetaObject::invokeMethod(
          qApp, [self, generation, level] {
            if (self && self->generation_ == generation) RunGuarded([&] { self->Add(*level); });
          },
          Qt::QueuedConnection);
    });
    const bool complete = !cancel->load();
    // Posted from the same thread to the same receiver as the levels, so it arrives after the last
    // of them.
    QMetaObject::invokeMethod(
        qApp, [self, generation, complete] {
          if (self && self->generation_ == generation) RunGuarded([&] { self->Finished(complete); });
        },
        Qt::QueuedConnection);
  });
}

void LevelsPanel::Add(const FolderLevel& level) {
  ScanProgress->setValue(ScanProgress->value() + 1);
  program_.Folder.AddLevel(level);
}

// Builds the rows anew. The current row is kept by its position, not by its path, and a list that
// has become too short for it leaves none current.
void LevelsPanel::ShowLevels() {
  const int current = ListLevels->currentItem() ? ListLevels->indexOfTopLevelItem(ListLevels->currentItem()) : -1;
  ListLevels->clear();
  for (const FolderLevel& level : program_.Folder.Levels()) {
    auto* row = new QTreeWidgetItem(ListLevels);
    row->setText(0, PathText(FileNamePart(level.Path)));
    row->setToolTip(0, PathText(level.Path));
    // A refused file has no layout; File is looked into only when there is one.
    if (const auto game = level.Layout()) {
      row->setText(1, QString("TR%1%2").arg(VersionOf(*game)).arg(level.File->Level.DemoLayout ? " demo" : ""));
      row->setText(3, level.Problems == 0 ? QString("none") : QString::number(level.Problems));
    } else {
      row->setText(1, "refused");
      row->setText(3, QString::fromStdString(level.Refused));
      row->setToolTip(3, QString::fromStdString(level.Refused));
    }
    row->setText(2, QLocale().formattedDataSize(static_cast<qint64>(level.Size), 1, QLocale::DataSizeTraditionalFormat));
    // The whole path, which Activated needs to open the level; column 0 shows only the file name.
    row->setData(0, Qt::UserRole, PathText(level.Path));
  }
  if (current >= 0 && current < ListLevels->topLevelItemCount()) ListLevels->setCurrentItem(ListLevels->topLevelItem(current));
  // The fourth column is left out: as the last, it takes the room that remains.
  for (int column = 0; column < 3; ++column) ListLevels->resizeColumnToContents(column);
}

// The open level saved: its row tells what its file now holds.
void LevelsPanel::DocumentChanged(const DocumentChange& change) {
  if (change.What != DocumentChange::Kind::Saved || !program_.Doc.IsOpen()) return;
  for (const FolderLevel& level : program_.Folder.Levels())
    if (level.Path == program_.Doc.Path()) {
      // Reads the one file on the window's thread, then leaves the loop at once, since ReadAgain
      // works on the list being walked.
      program_.Folder.ReadAgain({ScanLevel(level.Path)});
      return;
    }
}

// Runs on the window's thread as the worker's last report, so the join is short. After WaitForScan
// the worker is already joined, hence the check.
void LevelsPanel::Finished(bool complete) {
  finished_ = true;
  if (worker_.joinable()) worker_.join();
  ScanProgress->hide();
  CancelButton->hide();
  QString text = PathText(program_.Folder.Folder());
  const auto count = static_cast<int>(program_.Folder.Levels().size());
  int refused = 0;
  for (const FolderLevel& level : program_.Folder.Levels()) refused += level.Layout() ? 0 : 1;
  // The levels read, and apart from them the files refused.
  const int levels = count - refused;
  // Of 12 files with 2 refused, a complete scan says "10 levels, 2 files refused"; a cancelled one
  // says "after 12 files", the refused counted in.
  text += complete ? QString(": %1 level%2").arg(levels).arg(levels == 1 ? "" : "s")
                   : QString(": reading cancelled after %1 file%2").arg(count).arg(count == 1 ? "" : "s");
  if (refused > 0) text += QString(", %1 file%2 refused").arg(refused).arg(refused == 1 ? "" : "s");
  FolderLabel->setText(text);
  program_.Folder.EndScan(complete);
}

// Only sets the flag, so the window does not wait. The worker still posts its end, and
// Finished(false) then hides the bar and the button.
void LevelsPanel::CancelScan() {
  if (cancel_) cancel_->store(true);
}

// Once the join returns, every report is posted but not yet handled; delivering the posted events
// here runs the last Add calls and Finished before the caller goes on. Call it on the window's
// thread.
void LevelsPanel::WaitForScan() {
  if (worker_.joinable()) worker_.join();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void LevelsPanel::Activated() {
  QTreeWidgetItem* row = ListLevels->currentItem();
  // Calling an empty std::function throws, so an activation does nothing until OpenWanted is set.
  if (!row || !OpenWanted) return;
  OpenWanted(PathBytes(row->data(0, Qt::UserRole).toString()));
}

}  // namespace halvesk
