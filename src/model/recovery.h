// Recovery files: the unsaved edits of a level kept in the user's cache
// folder, so that a crash, a power cut or a request to end the program
// loses at most the last few seconds of work.
//
// A recovery file is a short text header naming the level it belongs to,
// its game and the level file's stamp when the edits began, then a blank
// line, then the whole level as a save would write it (plain), then what
// followed a container's stream, which a save keeps too. It is
// written through the same safe write as a save. Each run of the editor
// keeps its own file for the level it has open, so a recovery kept for
// later is never overwritten by the next run's edits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "level/level.h"
#include "platform/files.h"

namespace halvesk {

// Samples put into the game's bank by sound edits, waiting for the level's
// save (see LevelDocument): the bank's path, its length and sample count
// when read, and the images, numbered from that count.
struct BankSamplesToWrite {
  std::string Bank;
  uint64_t Length = 0;
  uint32_t Count = 0;
  std::vector<std::vector<uint8_t>> Images;
};

inline constexpr const char* kRecoverySuffix = ".halvesk-recovery";
// Beside each recovery file, the lock its run holds for as long as it lives:
// a recovery whose lock nobody holds was left by a run that ended.
inline constexpr const char* kRecoveryLockSuffix = ".lock";

struct RecoveryInfo {
  std::string File;       // the recovery file
  std::string LevelPath;  // the level the edits belong to
  int Game = 0;           // 1, 2 or 3
  std::optional<FileStamp> Stamp;  // the level file's stamp when the edits began
  int64_t SavedAt = 0;    // when the recovery was written, in seconds since 1970
  bool Live = false;      // a running window keeps it: its edits are not abandoned
  bool Container = false; // the level came in a ZLIB container
};

// The folder recovery files are kept in, with its trailing separator.
std::string RecoveryFolder();

// A new recovery file's path for the level at levelPath, for this run.
std::string NewRecoveryPath(const std::string& levelPath);

// The header and the level's bytes of a recovery file.
// With bank, the samples that wait for the bank follow, so that a level
// recovered names no sample the bank lacks.
std::vector<uint8_t> RecoveryBytes(const TR2_Nivel& level, Game game, const std::string& levelPath,
                                   const std::optional<FileStamp>& stamp, int64_t savedAt, bool container = false,
                                   const BankSamplesToWrite* bank = nullptr);

// Reads a recovery file's header; nothing when the file is no recovery.
std::optional<RecoveryInfo> ReadRecoveryInfo(const std::string& file);

// Every recovery kept, newest first; of one level only, when levelPath is
// given. Files that are no recovery are left out. Each tells whether the
// run that keeps it is still running (Live).
std::vector<RecoveryInfo> ListRecoveries(const std::string& levelPath = {});

// What an interrupted write of several files left, as the window and the
// tool tell it: "A write of 3 levels together did not finish: a.tr2 has its
// new content; b.tr2 and c.tr2 have their previous content."
std::string InterruptedWriteText(const InterruptedWrite& write);

// Removes a recovery a run left behind, and its lock.
void DiscardRecovery(const RecoveryInfo& info);

// True when the level file is no longer as it was when the edits began
// (another program wrote, moved or removed it).
bool LevelChangedSince(const RecoveryInfo& info);

// The level the recovery holds, with what followed its container's stream.
// Raises when the file is damaged.
TR2_Nivel ReadRecoveredLevel(const RecoveryInfo& info, std::optional<BankSamplesToWrite>* bank = nullptr);

// Writes recovery files off the caller's thread, in the order asked: a
// newer Keep of a file replaces one still waiting, and Drop removes the
// file after whatever was asked before it. Failures are kept for
// LastError, never raised on the caller. Every file it keeps it holds the
// lock of, from the first Keep (or Hold) until the file is dropped or the
// keeper dies, so that another run never takes its edits for abandoned.
class RecoveryKeeper {
public:
  RecoveryKeeper();
  ~RecoveryKeeper();  // finishes what was asked
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  void Keep(const std::string& file, std::vector<uint8_t> bytes);
  // Takes the lock of file (a recovery this run adopts, or one about to be
  // written at once); false when another run holds it.
  bool Hold(const std::string& file);
  // Whether this keeper holds the lock of file (until a Drop is done).
  bool Holds(const std::string& file) const;
  void Drop(const std::string& file);
  // Waits until everything asked is done.
  void Flush();
  // The last write's failure, empty once a write has gone through since.
  std::string LastError() const;
  // Told after each write, on the keeper's own thread: the failure, or ""
  // when the file was written. Set it to nothing before its owner dies.
  using Reporter = std::function<void(const std::string& error)>;
  void SetReporter(Reporter reporter);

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
  std::map<std::string, FileHandle> locks_;
  std::mutex reporterMutex_;
  Reporter reporter_;
  std::thread worker_;
};

// Writes bytes to file at once, through the safe write; raises on failure.
void WriteRecoveryNow(const std::string& file, const std::vector<uint8_t>& bytes);

}  // namespace halvesk
