/*
 * Carries changes into a folder's level files, puts them back, and holds the folder's levels
 * together with the backup. The two free functions do the file work and return what they did along
 * with the levels scanned again. TakeCarry and TakeRestore then bring that result into the
 * document and send the reports. A scan comes in through Open, AddLevel for each level, and
 * EndScan.
 */
#include "model/folder_document.h"

#include <algorithm>

#include "platform/bytes.h"

namespace halvesk {

FolderCarry CarryToFolder(const TR2_Nivel& from, std::vector<CarryTarget>& targets, bool allowUndefined, bool bringSounds,
                          const Progress& progress) {
  FolderCarry carry;
  carry.Written = WriteCarry(from, targets, allowUndefined, false, bringSounds, progress);
  for (const size_t i : carry.Written) {
    CarryTarget& t = targets[i];
    // Stays 0 when the file cannot be read back. The entry is still recorded, because the level
    // has been written and needs its backup.
    uint64_t digest = 0;
    try {
      digest = DigestOf(ReadFileBytes(t.Path));
    } catch (const std::exception&) {
      // Unreadable now: only its stamp can tell it again.
    }
    carry.Previous.push_back({t.Path, t.Previous, StampOf(t.Path), digest, {}});
    carry.ReadAgain.push_back(ScanLevel(t.Path));
  }
  return carry;
}

FolderRestore RestoreFolder(const std::vector<PreviousFile>& backup, const Progress& progress) {
  FolderRestore restore;
  restore.Done = RestoreLevels(backup, progress);
  for (const std::string& path : restore.Done.PutBack) restore.ReadAgain.push_back(ScanLevel(path));
  return restore;
}

FolderDocument::FolderDocument() : backup_(KeptCarryBackup()) {}

// The backup is left alone, so it outlasts a change of folder.
void FolderDocument::Open(const std::string& folder) {
  folder_ = folder;
  levels_.clear();
  complete_ = false;
  reports_.Send(FolderChange::Opened);
}

void FolderDocument::AddLevel(FolderLevel level) {
  levels_.push_back(std::move(level));
  reports_.Send(FolderChange::LevelsRead);
}

void FolderDocument::EndScan(bool complete) {
  complete_ = complete;
  reports_.Send(FolderChange::ScanEnded);
}

void FolderDocument::ReadAgain(const std::vector<FolderLevel>& read) {
  bool any = false;
  for (FolderLevel& l : levels_)
    for (const FolderLevel& r : read)
      if (l.Path == r.Path) {
        // Levels are matched by exact path. One that is not in the list is ignored, not added.
        l = r;
        any = true;
      }
  if (any) reports_.Send(FolderChange::LevelsRead);
}

std::string FolderDocument::TakeCarry(FolderCarry carry) {
  for (PreviousFile& b : carry.Previous) {
    auto same = std::find_if(backup_.begin(), backup_.end(), [&](const PreviousFile& f) { return f.Path == b.Path; });
    if (same != backup_.end()) {
      // The entry keeps the Previous of the first carry and takes only the new stamp and digest,
      // so after two carries a restore still goes back to before the first.
      same->Written = b.Written;
      same->WrittenDigest = b.WrittenDigest;
    } else {
      backup_.push_back(std::move(b));
    }
  }
  std::string notKept;
  try {
    KeepCarryBackup(backup_);
  } catch (const std::exception& e) {
    // A failure to store the backup does not stop the reports below. The list in memory is already
    // up to date, and the caller gets the reason as text, empty on success.
    notKept = e.what();
  }
  if (!carry.Previous.empty()) reports_.Send(FolderChange::Backup);
  ReadAgain(carry.ReadAgain);
  return notKept;
}

void FolderDocument::TakeRestore(const FolderRestore& restore) {
  const std::vector<std::string>& back = restore.Done.PutBack;
  // Files that were not put back keep their entries, so they can be restored later.
  std::erase_if(backup_, [&](const PreviousFile& f) { return std::find(back.begin(), back.end(), f.Path) != back.end(); });
  reports_.Send(FolderChange::Backup);
  KeepCarryBackup(backup_);
  ReadAgain(restore.ReadAgain);
}

}  // namespace halvesk
