// The parts of the file layer that are the same on every system: the fault
// seam, the handle's ownership (only closing is the system's), whole-file
// reads and text lines over the system's own calls, and where the data
// files are.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/bytes.h"
#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"

namespace halvesk {
namespace detail {
namespace {

// Each thread arms and meets its own faults: a test's failure is met by
// the operation it armed it for, never by a write another thread makes
// meanwhile (the window's recovery file).
ArmedFaults& Faults() {
  thread_local ArmedFaults faults;
  return faults;
}

}  // namespace

// Counts down Skip before it fires: armed with skip 2, the first two calls return 0 and the third
// returns Code. The fault is disarmed before it takes effect, so the operation can be tried again
// and succeed.
int TakeFault(FileOp op) {
  ArmedFault& f = Faults()[static_cast<size_t>(op)];
  if (!f.Armed) return 0;
  if (f.Skip > 0) {
    --f.Skip;
    return 0;
  }
  f.Armed = false;
  // _Exit runs no destructors and no exit handlers, so temporary files, journals and locks are
  // left as a real kill would leave them.
  if (f.Code == kKillProcess) std::_Exit(137);
  return f.Code;
}

void CheckFault(FileOp op, const std::string& path) {
  if (int err = TakeFault(op)) throw IoErrorFromErrno(err, path);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

}  // namespace detail

// Unlike detail::FolderOf, which gives "./", a bare name gives "" here. FileNamePart relies on
// that to cut by length: "a/b.txt" splits into "a/" and "b.txt", and the two parts joined are the
// path again.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of(detail::kPathSeparators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNamePart(const std::string& path) { return path.substr(FolderPart(path).size()); }

std::string PathInFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (std::string(detail::kPathSeparators).find(folder.back()) != std::string::npos) return folder + name;
  return folder + detail::kPathSeparators[0] + name;
}

void InjectFileFault(FileOp op, int code, int skip) { detail::Faults()[static_cast<size_t>(op)] = ArmedFault{true, code, skip}; }

void ClearFileFaults() { detail::Faults() = {}; }

// Leaves this thread with nothing armed, so a fault handed to a worker cannot also fire here.
// ArmFileFaults overwrites the whole set of the thread it runs on and does not merge.
ArmedFaults TakeFileFaults() { return std::exchange(detail::Faults(), {}); }

void ArmFileFaults(const ArmedFaults& faults) { detail::Faults() = faults; }

namespace {

constexpr const char* kJournalMagic = "Halvesk write 1";
constexpr const char* kJournalSuffix = ".halvesk-journal";

// UserCacheFolder ends with a separator; its last character is used again, so that the result ends
// with the system's own one too.
std::string JournalFolder() {
  const std::string cache = UserCacheFolder();
  return cache + "journal" + cache.substr(cache.size() - 1);
}

// Feeds each piece's digest into the next, which gives the digest of the pieces joined together.
// StateOf depends on this when it compares the value with DigestOf over the bytes read back from
// the file.
uint64_t HashOf(std::span<const std::span<const uint8_t>> pieces) {
  uint64_t h = kDigestStart;
  for (const auto piece : pieces) h = DigestOf(piece, h);
  return h;
}

void WriteWhole(const std::string& path, std::span<const uint8_t> bytes) {
  std::span<const uint8_t> pieces[] = {bytes};
  ReplaceFileContents(path, pieces, Links::Replace);
}

// The journal of a write of several files: written (its previous bytes
// first, then its list) before the first file is touched, removed once the
// last is in place or every placed one is put back.
class Journal {
public:
  // The three spans run in parallel: entry i of each is about the same file. An appended file has
  // an empty entry in staged, so its path is taken from files instead.
  Journal(std::span<const NewContents> files, std::span<const std::vector<uint8_t>> previous, std::span<const StagedContent> staged) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = JournalFolder();
    CreateFolders(folder.substr(0, folder.size() - 1));
    // Process ID, milliseconds and a counter make the stem; the counter keeps apart two journals
    // that one process starts within the same millisecond.
    stem_ = folder + std::to_string(CurrentProcessId()) + "-" +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()) +
            "-" + std::to_string(counter++);
    // Held while the write lasts: a journal whose lock is held is another
    // run's write under way, not one that was cut short.
    lock_ = TryLockFile(stem_ + kJournalSuffix + ".lock");
    std::string text = std::string(kJournalMagic) + "\n";
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].AppendAfter) {
        // Put back by cutting it: no copy of its bytes is needed.
        uint64_t appended = 0;
        for (const auto piece : files[i].Pieces) appended += piece.size();
        // Four fields: path in hexadecimal, old length, number of new bytes, digest of the new
        // bytes. InterruptedWrites checks the count and reads them by position, so both places
        // must change together.
        text += "append: " + HexOf(WholePathOf(files[i].Path)) + " " + std::to_string(*files[i].AppendAfter) + " " +
                std::to_string(appended) + " " + std::to_string(HashOf(files[i].Pieces)) + "\n";
        continue;
      }
      const std::string kept = stem_ + "-" + std::to_string(i) + ".previous";
      WriteWhole(kept, previous[i]);
      copies_.push_back(kept);
      // Five fields: target path, copy of the previous bytes, staged file, old digest, new digest.
      // A "-" stands for a file with nothing staged and cannot be mistaken for hexadecimal text.
      text += "file: " + HexOf(WholePathOf(staged[i].Path())) + " " + HexOf(kept) + " " +
              (staged[i].StagedPath().empty() ? std::string("-") : HexOf(WholePathOf(staged[i].StagedPath()))) + " " +
              std::to_string(DigestOf(previous[i])) + " " + std::to_string(HashOf(files[i].Pieces)) + "\n";
    }
    // The list is written last, when each copy it names is complete. A process killed before this
    // leaves stray copies but no journal, and no target file has been touched yet.
    WriteWhole(stem_ + kJournalSuffix, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  // Gone: the write finished, or was undone.
  void Close() {
    // The journal goes first, since it is what InterruptedWrites searches for: a kill after this
    // line leaves leftovers but no write to offer. The lock file goes last, so that the journal is
    // not seen without its lock while it exists.
    RemoveFile(stem_ + kJournalSuffix);
    for (const std::string& c : copies_) RemoveFile(c);
    RemoveFile(stem_ + kJournalSuffix + ".lock");
  }

private:
  std::string stem_;
  std::vector<std::string> copies_;
  std::optional<FileHandle> lock_;
};

}  // namespace

// Works in three steps: check or stage each file, write the journal, then put the files in place
// in order. A failure in the first two leaves placed at 0, so there is nothing to undo and only
// the staged files are dropped.
std::vector<WriteWay> ReplaceFilesTogether(std::span<const NewContents> files, std::span<const std::vector<uint8_t>> previous) {
  if (previous.size() != files.size()) throw std::logic_error("ReplaceFilesTogether: one previous content per file");
  std::vector<StagedContent> staged;
  staged.reserve(files.size());
  std::vector<WriteWay> ways;
  // Counts the files completely in place. When file 2 of three fails, placed is still 2 and the
  // undo loop visits 1 and 0; the failing file is left out because AppendToFile and PutInPlace
  // restore their own file before they raise.
  size_t placed = 0;
  std::optional<Journal> journal;
  try {
    for (const NewContents& f : files) {
      if (f.AppendAfter) {
        // Refused before anything is written when another program changed it.
        const std::optional<FileStamp> now = StampOf(f.Path);
        if (!now) throw MakeIoError(kFileNotFound, f.Path);
        if (now->Size != *f.AppendAfter) throw MakeIoError(kChangedSince, f.Path);
        // An empty entry keeps staged[i] and files[i] on the same file.
        staged.emplace_back();
      } else {
        staged.push_back(StageFileContents(f.Path, f.Pieces));
      }
    }
    // One file needs no journal: its write is whole or not at all.
    if (files.size() > 1) journal.emplace(files, previous, staged);
    for (; placed < staged.size(); ++placed) {
      if (files[placed].AppendAfter) {
        AppendToFile(files[placed].Path, *files[placed].AppendAfter, files[placed].Pieces);
        ways.push_back(WriteWay::InPlace);
      } else {
        ways.push_back(staged[placed].PutInPlace());
      }
    }
  } catch (const EInOutError& e) {
    std::string text = e.what();
    std::string lost;
    for (size_t i = placed; i-- > 0;) {
      if (files[i].AppendAfter) {
        try {
          CutFileTo(files[i].Path, *files[i].AppendAfter);
        } catch (const std::exception& back) {
          lost += "; " + files[i].Path + " could not be cut back to its previous " + std::to_string(*files[i].AppendAfter) + " bytes (" +
                  back.what() + "): what follows them is new";
        }
        continue;
      }
      try {
        std::span<const uint8_t> old[] = {previous[i]};
        // Uses the default Links::WriteThrough, as the staging did, so a file with other hard
        // links gets its old bytes back under all its names.
        ReplaceFileContents(files[i].Path, old);
      } catch (const std::exception& back) {
        // The file holds the new content; its previous bytes are kept
        // beside it, where the user can take them back by hand.
        lost += "; " + files[i].Path + " could not be put back as it was (" + back.what() + ")";
        try {
          std::span<const uint8_t> old[] = {previous[i]};
          // An older backup there is the user's to keep: the next free name.
          std::string kept = files[i].Path + kBackupSuffix;
          for (int n = 2; FileExists(kept); ++n) kept = files[i].Path + kBackupSuffix + "-" + std::to_string(n);
          ReplaceFileContents(kept, old, Links::Replace);
          lost += ": its previous content is kept in " + kept;
        } catch (const std::exception&) {
          lost += " and its previous content could not be kept beside it";
        }
      }
    }
    // A file that could not be put back stays in the journal, for the next
    // run to offer again.
    if (journal && lost.empty()) journal->Close();
    text += lost.empty() ? "; no file was changed" : lost;
    // Keeps the code of the first failure, whatever went wrong while undoing. Staged files that
    // were not reached are removed as staged is destroyed on the way out.
    throw EInOutError(e.ErrorCode, text);
  }
  if (journal) journal->Close();
  return ways;
}

// An appended file is judged by length first, and only its tail is read. With AppendAfter 1000 and
// Appended 24, a size of 1000 is NotPlaced, 1024 is Placed if the last 24 bytes match NewHash, and
// any other size, such as a half-written 1010, is ChangedSince.
InterruptedWrite::State InterruptedWrite::StateOf(const File& f) const {
  try {
    if (f.AppendAfter) {
      const std::optional<FileStamp> stamp = StampOf(f.Path);
      if (stamp && stamp->Size == *f.AppendAfter) return State::NotPlaced;
      if (!stamp || stamp->Size != *f.AppendAfter + f.Appended) return State::ChangedSince;
      FileHandle file = OpenReadOnly(f.Path);
      std::vector<uint8_t> tail(static_cast<size_t>(f.Appended));
      ReadAt(file, *f.AppendAfter, tail.data(), tail.size());
      return DigestOf(tail) == f.NewHash ? State::Placed : State::ChangedSince;
    }
    const std::vector<uint8_t> now = ReadFileBytes(f.Path);
    const uint64_t h = DigestOf(now);
    if (h == f.NewHash) return State::Placed;
    if (h == f.OldHash) return State::NotPlaced;
  } catch (const std::exception&) {
    // Gone or unreadable: not what the write left.
  }
  return State::ChangedSince;
}

// Reads each journal whose lock is free and rebuilds its list of files. An unreadable journal or
// one with another first line is passed over, and so is a single line that does not parse, while
// the remaining lines still count.
std::vector<InterruptedWrite> InterruptedWrites(const std::string& path) {
  const std::string whole = path.empty() ? std::string() : WholePathOf(path);
  std::vector<InterruptedWrite> found;
  for (const std::string& journal : FilesEndingWith(JournalFolder(), kJournalSuffix)) {
    if (FileLockHeld(journal + ".lock")) continue;  // a write still under way
    std::vector<std::string> lines;
    try {
      lines = ReadTextLines(journal);
    } catch (const std::exception&) {
      continue;
    }
    if (lines.empty() || lines[0] != kJournalMagic) continue;
    InterruptedWrite w;
    w.Journal = journal;
    // With no path given each journal matches from the start. Otherwise one matching file is
    // enough, and the write is returned with all its files, since they are put back together.
    bool names = whole.empty();
    for (size_t i = 1; i < lines.size(); ++i) {
      if (const std::optional<std::vector<std::string>> words = NoteFields(lines[i], "append: "); words && words->size() == 4) {
        const auto p = FromHex((*words)[0]);
        char* end = nullptr;
        InterruptedWrite::File f;
        f.AppendAfter = std::strtoull((*words)[1].c_str(), &end, 10);
        f.Appended = std::strtoull((*words)[2].c_str(), &end, 10);
        f.NewHash = std::strtoull((*words)[3].c_str(), &end, 10);
        if (!p) continue;
        f.Path = *p;
        w.Files.push_back(std::move(f));
        names = names || *p == whole;
        continue;
      }
      const std::optional<std::vector<std::string>> words = NoteFields(lines[i], "file: ");
      if (!words || words->size() != 5) continue;
      const std::vector<std::string>& fields = *words;
      const auto p = FromHex(fields[0]), kept = FromHex(fields[1]);
      // The "-" becomes an empty path, which ForgetInterruptedWrite takes as nothing to remove.
      const auto staged = fields[2] == "-" ? std::optional<std::string>("") : FromHex(fields[2]);
      char* end = nullptr;
      const unsigned long long oldHash = std::strtoull(fields[3].c_str(), &end, 10);
      const unsigned long long newHash = std::strtoull(fields[4].c_str(), &end, 10);
      if (!p || !kept || !staged) continue;
      w.Files.push_back({*p, *kept, *staged, oldHash, newHash, {}, 0});
      names = names || *p == whole;
    }
    if (names && !w.Files.empty()) found.push_back(std::move(w));
  }
  return found;
}

// Copies and staged files go before the journal that lists them, so a clean-up cut short can still
// be found and repeated. A file that is already gone does no harm, because the result of
// RemoveFile is ignored.
void ForgetInterruptedWrite(const InterruptedWrite& write) {
  for (const InterruptedWrite::File& f : write.Files) {
    if (!f.Previous.empty()) RemoveFile(f.Previous);
    if (!f.Staged.empty()) RemoveFile(f.Staged);
  }
  RemoveFile(write.Journal);
  RemoveFile(write.Journal + ".lock");
}

// An error on the way leaves the journal and the copies in place, as the write is forgotten only
// after the loop. On a second try the files already restored read as NotPlaced and are skipped, so
// the work goes on where it stopped.
std::vector<std::string> PutBackInterruptedWrite(const InterruptedWrite& write) {
  std::vector<std::string> putBack;
  for (const InterruptedWrite::File& f : write.Files) {
    if (write.StateOf(f) != InterruptedWrite::State::Placed) continue;
    if (f.AppendAfter) {
      CutFileTo(f.Path, *f.AppendAfter);
      putBack.push_back(f.Path);
      continue;
    }
    const std::vector<uint8_t> previous = ReadFileBytes(f.Previous);
    std::span<const uint8_t> pieces[] = {previous};
    ReplaceFileContents(f.Path, pieces);
    putBack.push_back(f.Path);
  }
  ForgetInterruptedWrite(write);
  return putBack;
}

// Drops its own staged content first, or that temporary file would lose its owner. The source ends
// with an empty temp_ and done_ set, so its destructor does not remove the file that now belongs
// here.
StagedContent& StagedContent::operator=(StagedContent&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    temp_ = std::exchange(other.temp_, {});
    pieces_ = std::move(other.pieces_);
    file_ = std::move(other.file_);
    way_ = other.way_;
    exists_ = other.exists_;
    done_ = std::exchange(other.done_, true);
  }
  return *this;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    // Release empties the source, so one object alone closes the handle.
    handle_ = other.Release();
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

// The caller takes over closing the handle; this object keeps its path but no longer counts as
// open.
FileHandle::Native FileHandle::Release() {
  const Native handle = handle_;
  handle_ = kNone;
  return handle;
}

void ReadAt(const FileHandle& file, uint64_t offset, void* dest, size_t n) {
  if (ReadUpTo(file, offset, dest, n) != n) throw MakeIoError(kReadBeyondEnd, file.Path());
}

void ReadFileBytesInto(const std::string& path, std::vector<uint8_t>& bytes) {
  FileHandle file = OpenReadOnly(path);
  uint64_t length = FileLength(file);
  if (length > static_cast<uint64_t>(INT32_MAX)) throw MakeIoError(kFileTooLarge, path);
  // Shrinking or refilling a vector keeps its capacity, which is how a caller's buffer is reused
  // from file to file. If the read then fails, bytes has the new size but not the file's content.
  bytes.resize(length);
  ReadAt(file, 0, bytes.data(), bytes.size());
}

std::shared_ptr<const FileBuffer> ReadFileBuffer(const std::string& path) { return ReadFileBufferSkipping(path, 0, 0); }

std::shared_ptr<const FileBuffer> ReadFileBufferSkipping(const std::string& path, uint64_t skipFrom, uint64_t skipLength) {
  FileHandle file = OpenReadOnly(path);
  const uint64_t length = FileLength(file);
  if (length > static_cast<uint64_t>(INT32_MAX)) throw MakeIoError(kFileTooLarge, path);
  auto buffer = std::make_shared<FileBuffer>(static_cast<size_t>(length));
  // Both ends are clamped to the file, and the skip is limited before it is added, so a huge
  // skipLength cannot wrap around. For 100 bytes with a skip of 30 from 40, it reads [0, 40) and
  // [70, 100); with a skip of 0 from 0 the second read takes the whole file.
  const uint64_t from = std::min(skipFrom, length), to = std::min(length, from + std::min(skipLength, length - from));
  if (from > 0) ReadAt(file, 0, buffer->Data(), static_cast<size_t>(from));
  if (length > to) ReadAt(file, to, buffer->Data() + to, static_cast<size_t>(length - to));
  return buffer;
}

// file_ is declared before size_ and so is opened first, which FileLength needs. When the size is
// refused, file_ is already built and closes itself.
FileInParts::FileInParts(const std::string& path) : file_(OpenReadOnly(path)), size_(FileLength(file_)) {
  if (size_ > static_cast<uint64_t>(INT32_MAX)) throw MakeIoError(kFileTooLarge, path);
}

const uint8_t* FileInParts::Load(uint64_t from, uint64_t to) {
  const size_t n = to > from ? static_cast<size_t>(to - from) : 0;
  // The memory only grows: a smaller stretch reuses it, a larger one replaces it without copying,
  // and either way the pointer from the call before no longer gives its old bytes.
  if (room_ < n) {
    stretch_.reset(new uint8_t[n]);
    room_ = n;
  }
  ReadAt(file_, from, stretch_.get(), n);
  return stretch_.get();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadFileBytesInto(path, bytes);
  return bytes;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    size_t end = i;
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.emplace_back(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
    start = i + 1;
  }
  // Takes a last line that has no line feed. "a\nb" gives "a" and "b", while "a\n" gives just "a",
  // because start then equals the size.
  if (start < bytes.size()) {
    size_t end = bytes.size();
    if (bytes[end - 1] == '\r') --end;
    lines.emplace_back(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
  }
  return lines;
}

// Either file is enough to accept a folder, and the one beside the executable wins over the shared
// one. The names are appended directly, which works because both folders end with a separator.
std::string DataFolder() {
  const std::string beside = ExecutableFolder();
  auto holdsData = [](const std::string& folder) {
    return FileExists(folder + "trresources.lst") || FileExists(folder + "Readme.txt");
  };
  if (holdsData(beside)) return beside;
  const std::string shared = beside + "../share/halvesk/";
  if (holdsData(shared)) return shared;
  return beside;
}

}  // namespace halvesk
