/*
 * Turns a level with unsaved edits into the bytes of a recovery file, reads such files back, and
 * writes them on a worker thread. RecoveryBytes and ReadRecoveredLevel are two halves of one
 * format: a text header of "key: value" lines, a blank line, then level, container tail and bank
 * images end to end, each found by the lengths in the header. Listing needs just the header, which
 * ParseHeader reads. RecoveryKeeper queues writes and removals under one mutex, and its thread
 * takes them in order; a file's lock is held from Hold or Keep until its removal is done.
 */
#include "model/recovery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "level/level_layout.h"
#include "platform/bytes.h"
#include "platform/errors.h"

namespace halvesk {
namespace {

// The closing newline belongs to the mark, so that the first key line starts straight after it.
constexpr const char* kMagic = "Halvesk recovery 1\n";

std::string BaseName(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Where the header ends (the blank line), or npos.
size_t HeaderEnd(std::span<const uint8_t> bytes) {
  // The search stops at 65536 bytes, so a large file of another kind is not scanned to its end; a
  // header must end within that length.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 1 << 16));
  const size_t at = text.find("\n\n");
  // The result is the offset of the first byte of the level: a blank line found at 200 gives 202.
  return at == std::string_view::npos ? at : at + 2;
}

// Keys it does not know are passed over, which leaves the lengths and bank samples to
// ReadRecoveredLevel. A number that does not parse makes the whole file no recovery, through the
// catch below.
std::optional<RecoveryInfo> ParseHeader(std::span<const uint8_t> bytes, const std::string& file) {
  const size_t end = HeaderEnd(bytes);
  const std::string magic = kMagic;
  if (end == std::string::npos || bytes.size() < magic.size() ||
      std::string(reinterpret_cast<const char*>(bytes.data()), magic.size()) != magic)
    return std::nullopt;
  RecoveryInfo info;
  info.File = file;
  // The mark holds a single newline, at its end, so the blank line ends after it and the
  // subtraction cannot wrap: with 19 bytes of mark, the smallest end is 20.
  const std::string header(reinterpret_cast<const char*>(bytes.data()) + magic.size(), end - magic.size());
  size_t start = 0;
  bool haveLevel = false;
  while (start < header.size()) {
    size_t nl = header.find('\n', start);
    if (nl == std::string::npos) nl = header.size();
    const std::string line = header.substr(start, nl - start);
    start = nl + 1;
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
    try {
      if (key == "level") {
        const auto path = FromHex(value);
        if (!path) return std::nullopt;
        info.LevelPath = *path;
        haveLevel = true;
      } else if (key == "game") {
        info.Game = std::stoi(value);
      } else if (key == "saved") {
        info.SavedAt = std::stoll(value);
      } else if (key == "form") {
        info.Container = value == "container";
      } else if (key == "stamp") {
        unsigned long long dev = 0, ino = 0, size = 0;
        long long ns = 0;
        // A stamp line without its four numbers leaves Stamp empty and the recovery is still
        // accepted.
        if (std::sscanf(value.c_str(), "%llu %llu %llu %lld", &dev, &ino, &size, &ns) == 4)
          info.Stamp = FileStamp{dev, ino, size, ns};
      }
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  // The level's path and a game from 1 to 3 are required; the other keys may be missing and keep
  // their defaults.
  if (!haveLevel || info.Game < 1 || info.Game > 3) return std::nullopt;
  return info;
}

}  // namespace

// The cache folder's own last character decides which separator closes the path.
std::string RecoveryFolder() { return UserCacheFolder() + "recovery" + (UserCacheFolder().back() == '\\' ? "\\" : "/"); }

std::string NewRecoveryPath(const std::string& levelPath) {
  // The hash covers the whole path, so levels with the same file name in different folders get
  // different digests; the process id and the milliseconds further on set apart runs and
  // successive files of one run.
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : levelPath) h = (h ^ c) * 1099511628211ull;
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return RecoveryFolder() + digest + "-" + BaseName(levelPath) + "-" + std::to_string(CurrentProcessId()) + "-" +
         std::to_string(now) + kRecoverySuffix;
}

std::vector<uint8_t> RecoveryBytes(const TR2_Nivel& level, Game game, const std::string& levelPath,
                                   const std::optional<FileStamp>& stamp, int64_t savedAt, bool container,
                                   const BankSamplesToWrite* bank) {
  const std::vector<uint8_t> body = WriteLevelBytes(level, game);
  std::string header = kMagic;
  // The path is written in hex, so that a newline or a ": " inside it cannot break the header's
  // lines.
  header += "level: " + HexOf(levelPath) + "\n";
  header += "game: " + std::to_string(static_cast<int>(game)) + "\n";
  if (stamp) {
    header += "stamp: " + std::to_string(stamp->Device) + " " + std::to_string(stamp->Inode) + " " + std::to_string(stamp->Size) +
              " " + std::to_string(stamp->ModifiedNs) + "\n";
  }
  if (container) header += "form: container\n";
  // The level's bytes, then what followed its container's stream.
  header += "level-bytes: " + std::to_string(body.size()) + "\n";
  if (!level.ContainerTail.empty())
    header += "container-tail: " + std::to_string(level.ContainerTail.size()) + " " + std::to_string(level.TailInStream) + "\n";
  // Then the bank samples waiting for the save: the bank, its length and
  // count, and each image's size.
  if (bank && !bank->Images.empty()) {
    // For two images of 300 and 450 bytes the line ends in " 300 450"; the number of images is not
    // written, since the reader counts the words after the first three.
    header += "bank-samples: " + HexOf(bank->Bank) + " " + std::to_string(bank->Length) + " " + std::to_string(bank->Count);
    for (const std::vector<uint8_t>& image : bank->Images) header += " " + std::to_string(image.size());
    header += "\n";
  }
  // This line must stay last, because its second newline makes the blank line that ends the
  // header.
  header += "saved: " + std::to_string(savedAt) + "\n\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.reserve(bytes.size() + body.size() + level.ContainerTail.size());
  // Level, tail, images: ReadRecoveredLevel works out each start from the lengths before it, so
  // this order must match there.
  bytes.insert(bytes.end(), body.begin(), body.end());
  bytes.insert(bytes.end(), level.ContainerTail.begin(), level.ContainerTail.end());
  if (bank)
    for (const std::vector<uint8_t>& image : bank->Images) bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

std::optional<RecoveryInfo> ReadRecoveryInfo(const std::string& file) {
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    return ParseHeader(bytes, file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<RecoveryInfo> ListRecoveries(const std::string& levelPath) {
  std::vector<RecoveryInfo> found;
  for (const std::string& file : FilesEndingWith(RecoveryFolder(), kRecoverySuffix))
    if (auto info = ReadRecoveryInfo(file); info && (levelPath.empty() || info->LevelPath == levelPath)) {
      // Liveness is not stored in the file; it is asked of the lock now, and can change after the
      // list is returned.
      info->Live = FileLockHeld(file + kRecoveryLockSuffix);
      found.push_back(*info);
    }
  // Times are whole seconds, so ties can occur; the stable sort leaves those in the order the
  // folder listing gave.
  std::stable_sort(found.begin(), found.end(), [](const RecoveryInfo& a, const RecoveryInfo& b) { return a.SavedAt > b.SavedAt; });
  return found;
}

std::string InterruptedWriteText(const InterruptedWrite& write) {
  std::vector<std::string> placed, notPlaced, changed;
  for (const InterruptedWrite::File& f : write.Files) {
    switch (write.StateOf(f)) {
      case InterruptedWrite::State::Placed: placed.push_back(f.Path); break;
      case InterruptedWrite::State::NotPlaced: notPlaced.push_back(f.Path); break;
      case InterruptedWrite::State::ChangedSince: changed.push_back(f.Path); break;
    }
  }
  auto list = [](const std::vector<std::string>& files) {
    std::string text;
    // Joins as in a sentence: two files give "a and b", three give "a, b and c".
    for (size_t i = 0; i < files.size(); ++i) text += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i];
    return text;
  };
  auto has = [](const std::vector<std::string>& files, const char* one, const char* several) {
    return std::string(files.size() == 1 ? one : several);
  };
  std::string text = "A write of " + std::to_string(write.Files.size()) + " files together did not finish (the program was ended while it wrote them):";
  std::vector<std::string> parts;
  if (!placed.empty()) parts.push_back(list(placed) + has(placed, " has the new content", " have the new content"));
  if (!notPlaced.empty())
    parts.push_back(list(notPlaced) + has(notPlaced, " has its previous content", " have their previous content"));
  if (!changed.empty())
    parts.push_back(list(changed) + has(changed, " has been changed since", " have been changed since"));
  for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? " " : "; ") + parts[i];
  return text + ".";
}

void DiscardRecovery(const RecoveryInfo& info) {
  RemoveFile(info.File);
  RemoveFile(info.File + kRecoveryLockSuffix);
}

// Both a differing stamp and a stamp on one side alone count as a change.
bool LevelChangedSince(const RecoveryInfo& info) { return StampOf(info.LevelPath) != info.Stamp; }

// The header is read afresh from the file, while the game and the file's name come from info. The
// caller's bank is assigned after the level has been read, so a damaged file leaves it as it was.
TR2_Nivel ReadRecoveredLevel(const RecoveryInfo& info, std::optional<BankSamplesToWrite>* bank) {
  // Shared, because ReadLevelBytes is given a share of these bytes as the images' owner.
  auto bytes = std::make_shared<const Bytes>(ReadFileBytes(info.File));
  const size_t end = HeaderEnd(*bytes);
  if (end == std::string::npos) throw Exception("The recovery file " + info.File + " is damaged");
  const std::string header(reinterpret_cast<const char*>(bytes->data()), end);
  // The level's length and the container's tail after it (files of an
  // earlier version hold the level alone, to their end).
  auto number = [&](const char* key, int at) -> std::optional<long long> {
    // The newline before the key makes it match at the start of a line and nowhere else. From
    // "container-tail: 40 7", at 0 gives 40 and at 1 gives 7; a missing key gives nothing, and a
    // key with too few numbers raises.
    const size_t line = header.find(std::string("\n") + key + ": ");
    if (line == std::string::npos) return std::nullopt;
    long long values[2] = {0, 0};
    if (std::sscanf(header.c_str() + line + 1 + std::strlen(key) + 2, "%lld %lld", &values[0], &values[1]) < at + 1)
      throw Exception("The recovery file " + info.File + " is damaged");
    return values[at];
  };
  // The bank samples waiting, last.
  std::optional<BankSamplesToWrite> waiting;
  unsigned long long waitingBytes = 0;
  if (const size_t line = header.find("\nbank-samples: "); line != std::string::npos) {
    const size_t from = line + std::strlen("\nbank-samples: ");
    const size_t eol = header.find('\n', from);
    std::vector<std::string> words;
    for (size_t at = from; at < eol;) {
      // The last word has no space after it on its line, so the end of the line bounds it.
      const size_t space = std::min(header.find(' ', at), eol);
      words.push_back(header.substr(at, space - at));
      at = space + 1;
    }
    const auto path = words.empty() ? std::nullopt : FromHex(words[0]);
    if (!path || words.size() < 4) throw Exception("The recovery file " + info.File + " is damaged");
    waiting = BankSamplesToWrite{*path, std::stoull(words[1]), static_cast<uint32_t>(std::stoul(words[2])), {}};
    for (size_t i = 3; i < words.size(); ++i) {
      // Each image gets its size here and its bytes further down, once the lengths have been
      // checked against the file.
      waiting->Images.emplace_back(static_cast<size_t>(std::stoull(words[i])));
      waitingBytes += waiting->Images.back().size();
    }
  }
  const size_t rest = bytes->size() - end;
  // Without a length line the level takes all that follows the header, and the check below then
  // holds with no tail and no images.
  const long long levelBytes = number("level-bytes", 0).value_or(static_cast<long long>(rest));
  const long long tailBytes = number("container-tail", 0).value_or(0);
  // The parts must fill the file exactly: a level of 1000 bytes, a tail of 40 and images of 300
  // and 450 need 1790 bytes after the header, so a file cut short or with bytes added raises.
  if (levelBytes < 0 || tailBytes < 0 ||
      static_cast<unsigned long long>(levelBytes) + static_cast<unsigned long long>(tailBytes) + waitingBytes != rest)
    throw Exception("The recovery file " + info.File + " is damaged: it is not as long as its header says");
  const std::span<const uint8_t> body = std::span<const uint8_t>(*bytes).subspan(end, static_cast<size_t>(levelBytes));
  // The level's own version word must agree with the game in the header before its layout is used
  // to read it.
  const VersionVerdict verdict = ClassifyVersion(VersionWordOf(body));
  if (!verdict.Layout || static_cast<int>(*verdict.Layout) != info.Game)
    throw Exception("The recovery file " + info.File + " is damaged: it holds no level of TR" + std::to_string(info.Game));
  TR2_Nivel level;
  try {
    ReadLevelBytes(body, *verdict.Layout, level, ImageOwner(bytes));
  } catch (const std::exception& e) {
    throw Exception("The recovery file " + info.File + " is damaged: " + e.what());
  }
  const auto tail = std::span<const uint8_t>(*bytes).subspan(end + static_cast<size_t>(levelBytes), static_cast<size_t>(tailBytes));
  level.ContainerTail.assign(tail.begin(), tail.end());
  if (waiting) {
    size_t at = end + static_cast<size_t>(levelBytes) + static_cast<size_t>(tailBytes);
    for (std::vector<uint8_t>& image : waiting->Images) {
      std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(at), image.size(), image.begin());
      at += image.size();
    }
  }
  // With no samples waiting this clears whatever the caller's bank held.
  if (bank) *bank = std::move(waiting);
  level.TailInStream = static_cast<int32_t>(number("container-tail", 1).value_or(0));
  return level;
}

void WriteRecoveryNow(const std::string& file, const std::vector<uint8_t>& bytes) {
  const size_t at = file.find_last_of("/\\");
  // The folder is made first, since the first recovery may be written before it exists.
  CreateFolders(file.substr(0, at));
  std::span<const uint8_t> pieces[] = {bytes};
  ReplaceFileContents(file, pieces);
}

// The thread is the last member declared, so the mutexes, the queue and the flags that Run uses
// exist before it starts.
RecoveryKeeper::RecoveryKeeper() : worker_([this] { Run(); }) {}

// Run leaves its loop when the queue is empty, so the join lasts until every task already asked
// for has been carried out.
RecoveryKeeper::~RecoveryKeeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

bool RecoveryKeeper::Hold(const std::string& file) {
  std::lock_guard lock(mutex_);
  // A file this keeper holds already is answered without trying its lock again, so repeated calls
  // of Keep are cheap.
  if (locks_.count(file)) return true;
  try {
    CreateFolders(file.substr(0, file.find_last_of("/\\")));
  } catch (const std::exception&) {
    return false;  // the write will tell why
  }
  std::optional<FileHandle> held = TryLockFile(file + kRecoveryLockSuffix);
  if (!held) return false;
  locks_.emplace(file, std::move(*held));
  return true;
}

bool RecoveryKeeper::Holds(const std::string& file) const {
  std::lock_guard lock(mutex_);
  return locks_.count(file) != 0;
}

void RecoveryKeeper::Keep(const std::string& file, std::vector<uint8_t> bytes) {
  // Hold takes mutex_ itself, and a std::mutex cannot be taken twice by one thread, so this comes
  // before the block below.
  Hold(file);
  {
    std::lock_guard lock(mutex_);
    // Only the newest content of a file still waiting is worth writing.
    if (!tasks_.empty() && tasks_.back().File == file && tasks_.back().Bytes) {
      // Just the last task is looked at, so order is kept: a Keep after a Drop of the same file
      // gets a task of its own, and so does Keep a, Keep b, Keep a.
      tasks_.back().Bytes = std::move(bytes);
    } else {
      tasks_.push_back({file, std::move(bytes)});
    }
  }
  wake_.notify_all();
}

void RecoveryKeeper::Drop(const std::string& file) {
  {
    std::lock_guard lock(mutex_);
    // Writes still waiting would be removed again at once, so they are taken out; one the worker
    // has begun is no longer in the queue, and the removal follows it.
    std::erase_if(tasks_, [&](const Task& t) { return t.File == file; });
    tasks_.push_back({file, std::nullopt});
  }
  wake_.notify_all();
}

void RecoveryKeeper::Flush() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, because Run takes a task out before doing it; busy_ covers the
  // one in hand.
  idle_.wait(lock, [&] { return tasks_.empty() && !busy_; });
}

void RecoveryKeeper::SetReporter(Reporter reporter) {
  // Run holds this mutex while it calls the reporter, so once SetReporter returns, the old one is
  // not running and will not be called again. A reporter must not call SetReporter itself, which
  // would deadlock.
  std::lock_guard lock(reporterMutex_);
  reporter_ = std::move(reporter);
}

std::string RecoveryKeeper::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

void RecoveryKeeper::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    // The queue is tested before stopping_, so tasks left at shutdown are still done.
    if (tasks_.empty()) {
      if (stopping_) return;
      continue;
    }
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    // The disk work runs without the mutex, so Keep and Drop do not wait for it on the caller's
    // thread.
    lock.unlock();
    std::string error;
    try {
      if (task.Bytes) {
        WriteRecoveryNow(task.File, *task.Bytes);
      } else {
        // The file goes before its lock: no other run ever sees it unheld.
        RemoveFile(task.File);
        std::lock_guard held(mutex_);
        // A lock this keeper does not hold is left alone, as another run may hold it.
        if (locks_.count(task.File)) {
          RemoveFile(task.File + kRecoveryLockSuffix);
          locks_.erase(task.File);
        }
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Reported while busy_ is still set, so Flush returns after the reporter has run; a reporter
    // that called Flush would wait for itself. LastError still gives the previous result at this
    // point.
    if (task.Bytes) {
      std::lock_guard told(reporterMutex_);
      if (reporter_) reporter_(error);
    }
    lock.lock();
    busy_ = false;
    // A write that went through stores an empty text, which clears an earlier failure; the outcome
    // of a removal is neither stored nor reported.
    if (task.Bytes) lastError_ = error;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace halvesk
