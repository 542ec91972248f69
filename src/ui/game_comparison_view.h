// The chosen moveable across the game: for each level of the open game
// folder, whether the moveable (found by its object ID) is there, its
// animation count, and whether the chosen animation's cues are the same as
// in the open level or how they differ. Levels that cannot take the open
// level's cues as they are (another animation count, another frame count,
// a damaged block) are marked. "Apply to Levels..." carries the cues to
// the folder's levels through its dialog, all of them written or none. The
// comparisons run on a thread of the view's own, the latest asked for
// replacing one not yet begun, so that a pick never waits on them.
#pragma once

#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "anim/cue_compare.h"
#include "level/level_io.h"
#include "model/game_folder.h"
#include "model/progress.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace halvesk {

class DocumentSignal;
class FolderSignal;
class Prompts;
class SelectionSignal;
struct DocumentChange;
struct Program;

class GameComparisonView : public QWidget {
  Q_OBJECT
public:
  GameComparisonView(Program& program, Prompts& prompts, DocumentSignal& doc, SelectionSignal& selection, FolderSignal& folder,
                     QWidget* parent = nullptr);

  // The controls, by caption.
  QLabel* CompareLabel = nullptr;
  QTreeWidget* ListComparison = nullptr;
  QPushButton* ApplyToLevels = nullptr;

  ~GameComparisonView() override;

  void ApplyToLevelsClick();
  bool RunFolderWork(const std::string& label, const std::function<void(const Progress&)>& work);
  // Waits until the comparisons asked for are shown (tests).
  void WaitForComparisons();

private:
  // What the thread compares: the open level's moveable and animation
  // beside the levels of the folder (by their rows).
  struct Job {
    int Generation = 0;
    std::shared_ptr<const TR2_Nivel> Here;
    uint32_t Moveable = 0;
    int32_t Animation = 1;
    std::vector<std::pair<int, std::shared_ptr<const LevelFile>>> Others;
  };
  void Refresh();
  void Compared(int generation, const std::vector<std::pair<int, AnimationComparison>>& results);
  void Work();

  Program& program_;
  Prompts& prompts_;
  FolderSignal& folder_;
  std::atomic<int> generation_ = 0;  // the newest comparison asked for
  int shown_ = 0;                    // the one the rows show
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<Job> job_;
  bool busy_ = false, stopping_ = false;
  std::thread worker_;
};

}  // namespace halvesk
