// The "Levels" panel: the levels of a game folder (File, "Open Game
// Folder...", or a folder named on the command line), each with its game,
// its size and its problem count, or why it is refused. The folder is read
// off the window's thread, one file after another, with a progress bar and
// a Cancel; the window answers meanwhile. A level activated is opened as
// File, Open opens one. The rows follow the folder's reports (a level
// read, a level written) and the open level's saves; the folder is watched,
// and read again (shortly after the last change) when another program
// changes, adds or removes a level there, or on Rescan.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "model/game_folder.h"

class QFileSystemWatcher;
class QLabel;
class QProgressBar;
class QTimer;
class QPushButton;
class QTreeWidget;

namespace halvesk {

class DocumentSignal;
class FolderSignal;
struct DocumentChange;
struct Program;

class LevelsPanel : public QWidget {
  Q_OBJECT
public:
  LevelsPanel(Program& program, DocumentSignal& doc, FolderSignal& folder, QWidget* parent = nullptr);
  ~LevelsPanel() override;

  // Reads folder's levels into the program's game folder, replacing the
  // one before (a scan under way is stopped first).
  void OpenFolder(const std::string& folder);
  // Stops the scan under way; the levels read so far stay listed.
  void CancelScan();
  bool Scanning() const { return worker_.joinable() && !finished_; }
  // Waits for the scan under way to end, taking its last reports (tests,
  // and a window about to close).
  void WaitForScan();
  // Reads the open folder again, as it is now.
  void Rescan();

  // A level activated: its path, to be opened.
  std::function<void(const std::string& path)> OpenWanted;

  // The controls, by caption.
  QLabel* FolderLabel = nullptr;
  QTreeWidget* ListLevels = nullptr;
  QProgressBar* ScanProgress = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* RescanButton = nullptr;

private:
  void Add(const FolderLevel& level);
  void ShowLevels();
  void DocumentChanged(const DocumentChange& change);
  void Finished(bool complete);
  void Activated();
  void StopWorker();

  Program& program_;
  FolderSignal& folder_;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool finished_ = true;
  int generation_ = 0;  // reports of an earlier scan are dropped
  QFileSystemWatcher* watcher_ = nullptr;  // the folder and its levels
  QTimer* rescanTimer_ = nullptr;          // a burst of changes is read once
};

}  // namespace halvesk
