// Recovery files: the unsaved edits of a level kept in the user's cache
// folder, so that a crash, a power cut or a request to end the program
// loses at most the last few seconds of work.
//
// A recovery file is a short text header naming the level it belongs to,
// its game and the level file's stamp when the edits began, then a blank
// line, then the whole level as a save would write it (plain). It is
// written through the same safe write as a save. Each run of the editor
// keeps its own file for the level it has open, so a recovery kept for
// later is never overwritten by the next run's edits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "level/level.h"
#include "platform/files.h"

namespace halvesk {

inline constexpr const char* kRecoverySuffix = ".halvesk-recovery";

struct RecoveryInfo {
  std::string File;       // the recovery file
  std::string LevelPath;  // the level the edits belong to
  int Game = 0;           // 1, 2 or 3
  std::optional<FileStamp> Stamp;  // the level file's stamp when the edits began
  int64_t SavedAt = 0;    // when the recovery was written, in seconds since 1970
};

// The folder recovery files are kept in, with its trailing separator.
std::string RecoveryFolder();

// A new recovery file's path for the level at levelPath, for this run.
std::string NewRecoveryPath(const std::string& levelPath);

// The header and the level's bytes of a recovery file.
std::vector<uint8_t> RecoveryBytes(const TR2_Nivel& level, Game game, const std::string& levelPath,
                                   const std::optional<FileStamp>& stamp, int64_t savedAt);

// Reads a recovery file's header; nothing when the file is no recovery.
std::optional<RecoveryInfo> ReadRecoveryInfo(const std::string& file);

// Every recovery kept, newest first; of one level only, when levelPath is
// given. Files that are no recovery are left out.
std::vector<RecoveryInfo> ListRecoveries(const std::string& levelPath = {});

// True when the level file is no longer as it was when the edits began
// (another program wrote, moved or removed it).
bool LevelChangedSince(const RecoveryInfo& info);

// The level the recovery holds. Raises when the file is damaged.
TR2_Nivel ReadRecoveredLevel(const RecoveryInfo& info);

// Writes recovery files off the caller's thread, in the order asked: a
// newer Keep of a file replaces one still waiting, and Drop removes the
// file after whatever was asked before it. Failures are kept for
// LastError, never raised on the caller.
class RecoveryKeeper {
public:
  RecoveryKeeper();
  ~RecoveryKeeper();  // finishes what was asked
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  void Keep(const std::string& file, std::vector<uint8_t> bytes);
  void Drop(const std::string& file);
  // Waits until everything asked is done.
  void Flush();
  std::string LastError() const;

private:
  struct Task {
    std::string File;
    std::optional<std::vector<uint8_t>> Bytes;  // nothing: remove the file
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Task> tasks_;
  bool busy_ = false, stopping_ = false;
  std::string lastError_;
  std::thread worker_;
};

// Writes bytes to file at once, through the safe write; raises on failure.
void WriteRecoveryNow(const std::string& file, const std::vector<uint8_t>& bytes);

}  // namespace halvesk
