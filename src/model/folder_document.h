// A game's folder of levels, open beside the level: the levels read from
// it (the scan), and the previous bytes of the levels Apply to Levels last
// wrote, which the user may put back (the backup set, kept on disk for
// later runs too). The views show it; each change is reported to them.
//
// The long steps (reading the folder, carrying cues to its levels, putting
// them back) run off the window's thread as core functions; what they
// found is handed here on the window's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/game_carry.h"
#include "model/game_folder.h"
#include "model/reporter.h"

namespace halvesk {

enum class FolderChange {
  Opened,      // another folder, none of its levels read yet
  LevelsRead,  // levels read, or read again
  ScanEnded,   // the scan read every file, or was cancelled
  Backup,      // the backup set changed
};

// What carrying cues to levels of the folder did, off the window's thread.
struct FolderCarry {
  std::vector<size_t> Written;         // indices into the targets
  std::vector<PreviousFile> Previous;  // the written levels' bytes before it
  std::vector<FolderLevel> ReadAgain;  // the written levels, read again
};
FolderCarry CarryToFolder(const TR2_Nivel& from, std::vector<CarryTarget>& targets, bool allowUndefined, bool bringSounds,
                          const Progress& progress);

// What putting the backup set back did.
struct FolderRestore {
  Restored Done;
  std::vector<FolderLevel> ReadAgain;
};
FolderRestore RestoreFolder(const std::vector<PreviousFile>& backup, const Progress& progress);

class FolderDocument {
public:
  // With the backup set an earlier run kept.
  FolderDocument();

  int Subscribe(std::function<void(FolderChange)> listener, Listening who = Listening::View) {
    return reports_.Subscribe([l = std::move(listener)](const FolderChange& c) { l(c); }, who);
  }
  void Unsubscribe(int token) { reports_.Unsubscribe(token); }

  const std::string& Folder() const { return folder_; }  // empty when none is open
  const std::vector<FolderLevel>& Levels() const { return levels_; }
  bool Complete() const { return complete_; }  // every file was read (the scan was not cancelled)
  const std::vector<PreviousFile>& Backup() const { return backup_; }

  void Open(const std::string& folder);
  // A level of the scan, read.
  void AddLevel(FolderLevel level);
  void EndScan(bool complete);
  // Levels read again (a save, a carry): each takes the place of the level
  // of its path.
  void ReadAgain(const std::vector<FolderLevel>& read);

  // A carry's result taken: the levels it wrote read again, their
  // previous bytes added to the backup set (a level written again keeps
  // its first previous bytes) and kept on disk. Returns why the set could
  // not be kept on disk (this run can still put the levels back), or empty.
  std::string TakeCarry(FolderCarry carry);
  // A restore's result taken: what was put back leaves the backup set,
  // what was left stays in it. Raises when the set cannot be kept on disk.
  void TakeRestore(const FolderRestore& restore);

private:
  Reporter<FolderChange> reports_;
  std::string folder_;
  std::vector<FolderLevel> levels_;
  bool complete_ = false;
  std::vector<PreviousFile> backup_;
};

}  // namespace halvesk
