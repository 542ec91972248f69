// The file layer over POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <new>
#include <cctype>

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"

namespace halvesk {
namespace {

using detail::CheckFault;
using detail::FolderOf;

[[noreturn]] void RaiseCode(int code, const std::string& path) { throw MakeIoError(code, path); }
[[noreturn]] void RaiseErrno(int err, const std::string& path) { throw IoErrorFromErrno(err, path); }
int Fd(const FileHandle& file) { return static_cast<int>(file.Handle()); }

void WriteAll(int fd, const uint8_t* data, size_t n, const std::string& path) {
  CheckFault(FileOp::Write, path);
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno, path);
    }
    if (w == 0) RaiseCode(kDiskFull, path);
    data += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) RaiseErrno(errno, folder);
  std::vector<std::string> names;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* e = ::readdir(dir)) {
    struct stat st;
    if (::stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Opening a level or a bank changes nothing about the file: on POSIX there
// is no attribute that would stop a later write-back, and the permission
// bits are the user's to set.
void ClearFileAttributes(const std::string&) {}

void FileHandle::Close() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

// Opens without blocking, so that a FIFO or a device named by mistake is
// refused at once instead of waiting for a writer; only a regular file is
// handed back.
static FileHandle OpenWith(const std::string& path, int flags) {
  CheckFault(FileOp::Open, path);
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENXIO || errno == EISDIR) RaiseCode(kNotRegularFile, path);
    RaiseErrno(errno, path);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    RaiseCode(kNotRegularFile, path);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return FileHandle(fd, path);
}

FileHandle OpenReadWrite(const std::string& path) { return OpenWith(path, O_RDWR); }

FileHandle OpenReadOnly(const std::string& path) { return OpenWith(path, O_RDONLY); }

uint64_t FileLength(const FileHandle& file) {
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) RaiseErrno(errno, file.Path());
  return static_cast<uint64_t>(st.st_size);
}

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
std::atomic<size_t> g_fileBufferBytes{0};

// The last buffer let go, kept mapped for the next file of about its size:
// reading level after level (a whole game checked, one level opened after
// another) then fills pages that are present already.
std::mutex g_spareMutex;
void* g_spareBlock = nullptr;
size_t g_spareSize = 0;

size_t PagesOf(size_t n) { return (n + 4095) / 4096 * 4096; }
}  // namespace

// A mapping of its own, a large page longer than asked when the buffer
// spans one, so that the data can start on a large-page boundary; its whole
// large pages are offered to the kernel's transparent huge pages (ignored
// where they are off). The tail past the last whole one keeps small pages,
// so the buffer holds hardly more than the file.
FileBuffer::FileBuffer(size_t size) : size_(size) {
  const bool large = size >= kLargePage;
  // Whole large pages, so that the spare kept fits the next file of about
  // the same size (a game's levels differ by a few hundred kilobytes).
  blockSize_ = large ? (size + 2 * kLargePage - 1) / kLargePage * kLargePage : std::max<size_t>(size, 1);
  {
    const std::lock_guard<std::mutex> lock(g_spareMutex);
    if (g_spareBlock && g_spareSize >= blockSize_ && g_spareSize <= 2 * blockSize_) {
      block_ = std::exchange(g_spareBlock, nullptr);
      blockSize_ = std::exchange(g_spareSize, 0);
    }
  }
  if (!block_) {
    block_ = ::mmap(nullptr, blockSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block_ == MAP_FAILED) throw std::bad_alloc();
  }
  auto start = reinterpret_cast<uintptr_t>(block_);
  if (large) {
    start = (start + kLargePage - 1) & ~(kLargePage - 1);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(start), size / kLargePage * kLargePage, MADV_HUGEPAGE);
#endif
  }
  data_ = reinterpret_cast<uint8_t*>(start);
  g_fileBufferBytes += PagesOf(size_);
}

FileBuffer::~FileBuffer() {
  g_fileBufferBytes -= PagesOf(size_);
  {
    const std::lock_guard<std::mutex> lock(g_spareMutex);
    if (!g_spareBlock) {
      g_spareBlock = block_;
      g_spareSize = blockSize_;
      return;
    }
  }
  ::munmap(block_, blockSize_);
}

size_t FileBuffer::BytesInUse() { return g_fileBufferBytes; }

size_t ReadUpTo(const FileHandle& file, uint64_t offset, void* dest, size_t n) {
  CheckFault(FileOp::Read, file.Path());
  auto* out = static_cast<uint8_t*>(dest);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(Fd(file), out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(errno, file.Path());
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

namespace {

// When this process started, to the file system's clock: a temporary file of
// ours older than that was left by a save that never finished.
const int64_t kProcessStartNs = [] {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}();

// The process's umask, read once while the process is still one thread:
// reading it means setting it, which another thread's new file must never
// see (the window writes its recovery file off its own thread).
const mode_t kUmask = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}();

// File times tick more coarsely than the clock: a file made just after the
// process started may carry a time just before it.
constexpr int64_t kClockSlackNs = 2'000'000'000;

// A temporary file of ours: this prefix and mkstemp's six letters and
// digits. The writer holds an advisory lock on it for as long as it lives,
// so another process can tell a live one (a save still flushing) from one
// a killed save left behind.
constexpr const char* kTempPrefix = ".halvesk-save-";
constexpr size_t kTempNameLength = 20;

// The file a path means: a level reached through a symbolic link is its
// target, so the edit reaches the file and the link stays a link. A link
// whose target does not exist yet means that target, which the write creates.
std::string FileMeant(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0) return at;
    target.resize(static_cast<size_t>(n));
    at = target.front() == '/' ? target : FolderOf(at) + target;
  }
  RaiseErrno(ELOOP, path);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CacheFolder() { return UserCacheFolder(); }

// Backups in the cache folder carry a digest of the level's full path, so
// that levels of the same name in different folders never share one.
std::string CacheBackupStem(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  const std::string full = real ? real : path;
  std::free(real);
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : full) h = (h ^ c) * 1099511628211ull;
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
  return CacheFolder() + "backups/" + digest + "-" + BaseName(path) + kBackupSuffix;
}

// Makes a new temporary file of ours in folder, locked for as long as the
// descriptor lives; its path goes to temp. -1 with errno set when the
// folder takes no file.
int MakeTemporary(const std::string& folder, std::string& temp) {
  temp = folder + kTempPrefix + "XXXXXX";
  if (const int injected = detail::TakeFault(FileOp::Create)) {
    errno = injected;
    return -1;
  }
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return -1;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::flock(fd, LOCK_EX);
  return fd;
}

// Writes bytes to a new file named stem (or stem-2, stem-3... when an older
// backup is still there: that one is the user's to keep), flushed with its
// folder. It is written under a temporary name first and given its name
// only once whole, so a backup that exists is never empty or cut short.
// Returns its path; errors name the backup.
std::string WriteBackup(const std::string& stem, std::span<const uint8_t> bytes) {
  std::string temp;
  const int fd = MakeTemporary(FolderOf(stem), temp);
  if (fd < 0) RaiseErrno(errno, stem);
  FileHandle out(fd, temp);
  try {
    WriteAll(fd, bytes.data(), bytes.size(), stem);
    CheckFault(FileOp::Sync, stem);
    if (::fsync(fd) != 0) RaiseErrno(errno, stem);
    for (int n = 1; n < 1000; ++n) {
      const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
      // A link never replaces a file that is there; where the file system
      // has no links, a rename to a name that is free.
      if (::link(temp.c_str(), name.c_str()) == 0) {
        ::unlink(temp.c_str());
      } else if (errno == EEXIST) {
        continue;
      } else {
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (::rename(temp.c_str(), name.c_str()) != 0) RaiseErrno(errno, stem);
      }
      out.Close();
      SyncFolder(FolderOf(name));
      return name;
    }
    RaiseCode(kAccessDenied, stem);
  } catch (...) {
    out.Close();
    ::unlink(temp.c_str());
    throw;
  }
}

// Where an in-place write notes its backup under the file's identity (its
// device and inode), so that every hard link of the level finds it.
std::string IdentityNote(const struct stat& st) {
  return CacheFolder() + "backups/identity/" + std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// A path as the process sees it, whole: a note read from another folder
// still names the same files.
std::string WholePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(path, ec);
  return ec ? path : whole.lexically_normal().string();
}

// Notes the backup under the level's identity: its whole path, then the
// level's. Best effort: the backup beside the level is found by its name
// anyway.
void NoteBackup(const struct stat& st, const std::string& backup, const std::string& path) {
  const std::string note = IdentityNote(st);
  std::error_code ec;
  std::filesystem::create_directories(FolderOf(note), ec);
  const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = WholePath(backup) + "\n" + WholePath(path) + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::fsync(fd);
  ::close(fd);
}

// Writes pieces over the file in place: for a file with other hard links,
// which a rename would leave holding the old content, and for a file whose
// folder takes no new file. The old bytes go to a flushed backup first; if
// the process dies mid-write the backup stays, and the next open says so.
// A write that fails is undone from the old bytes and the backup removed.
bool FolderRefusesNewFiles(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Writes the backup beside the level or, when its folder takes no new file
// (or backupInCache), in the user's cache folder. An error names the
// backup's path that failed.
std::string BackupOf(const std::string& path, std::span<const uint8_t> old, bool& backupInCache) {
  if (!backupInCache) {
    try {
      return WriteBackup(path + kBackupSuffix, old);
    } catch (const EInOutError& e) {
      if (e.ErrorCode != kAccessDenied) throw;  // the folder takes no new file
      backupInCache = true;
    }
  }
  const std::string stem = CacheBackupStem(path);
  std::error_code ec;
  std::filesystem::create_directories(FolderOf(stem), ec);
  if (ec) RaiseErrno(ec.value(), FolderOf(stem));
  return WriteBackup(stem, old);
}

void OverwriteInPlace(const std::string& path, std::span<const std::span<const uint8_t>> pieces, bool backupInCache) {
  const std::vector<uint8_t> old = ReadFileBytes(path);
  const std::string backup = BackupOf(path, old, backupInCache);
  struct stat identity {};
  const bool known = ::stat(path.c_str(), &identity) == 0;
  if (known) NoteBackup(identity, backup, path);
  auto dropBackup = [&] {
    ::unlink(backup.c_str());
    if (known) ::unlink(IdentityNote(identity).c_str());
  };
  FileHandle file = OpenWith(path, O_WRONLY);
  auto writeAll = [&](auto&& each) {
    if (::lseek(Fd(file), 0, SEEK_SET) < 0) RaiseErrno(errno, path);
    uint64_t total = 0;
    each([&](std::span<const uint8_t> piece) {
      WriteAll(Fd(file), piece.data(), piece.size(), path);
      total += piece.size();
    });
    CheckFault(FileOp::Truncate, path);
    if (::ftruncate(Fd(file), static_cast<off_t>(total)) != 0) RaiseErrno(errno, path);
    CheckFault(FileOp::Sync, path);
    if (::fsync(Fd(file)) != 0) RaiseErrno(errno, path);
  };
  try {
    writeAll([&](auto&& put) {
      for (auto piece : pieces) put(piece);
    });
  } catch (...) {
    try {
      writeAll([&](auto&& put) { put(std::span<const uint8_t>(old)); });
      dropBackup();
    } catch (...) {
      // The file is torn and could not be put back: the backup is now the
      // only whole copy, and stays.
    }
    throw;
  }
  dropBackup();
}

// Removes the temporary files of saves that never finished (the process was
// killed between writing and renaming), and only those that are provably
// ours and abandoned: our exact name, a regular file of this user with no
// other link, older than this process, and locked by no process (a save
// still flushing holds its lock).
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() != kTempNameLength || name.rfind(kTempPrefix, 0) != 0) continue;
    const std::string tail = name.substr(std::string(kTempPrefix).size());
    if (!std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) continue;
    const std::string full = folder + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) continue;
    const int64_t modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (modified >= kProcessStartNs - kClockSlackNs) continue;
    const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(full.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

}  // namespace

void CutFileTo(const std::string& path, uint64_t length) {
  FileHandle file = OpenWith(path, O_WRONLY);
  CheckFault(FileOp::Truncate, path);
  if (::ftruncate(Fd(file), static_cast<off_t>(length)) != 0) RaiseErrno(errno, path);
  CheckFault(FileOp::Sync, path);
  if (::fsync(Fd(file)) != 0) RaiseErrno(errno, path);
}

void AppendToFile(const std::string& path, uint64_t length, std::span<const std::span<const uint8_t>> pieces) {
  FileHandle file = OpenWith(path, O_WRONLY);
  if (FileLength(file) != length) RaiseCode(kChangedSince, path);
  try {
    if (::lseek(Fd(file), static_cast<off_t>(length), SEEK_SET) < 0) RaiseErrno(errno, path);
    for (const auto piece : pieces) WriteAll(Fd(file), piece.data(), piece.size(), path);
    CheckFault(FileOp::Sync, path);
    if (::fsync(Fd(file)) != 0) RaiseErrno(errno, path);
  } catch (...) {
    // What was written of the new bytes goes; the file's own stay.
    if (::ftruncate(Fd(file), static_cast<off_t>(length)) == 0) ::fsync(Fd(file));
    throw;
  }
}

StagedContent StageFileContents(const std::string& requested, std::span<const std::span<const uint8_t>> pieces, Links links) {
  StagedContent staged;
  const std::string path = FileMeant(requested);
  staged.path_ = path;
  staged.pieces_.assign(pieces.begin(), pieces.end());
  // Keep the mode, owner and group of the file being replaced; a new file
  // gets the usual mode for the process's umask.
  mode_t mode = 0;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) RaiseErrno(errno, path);
  if (exists) {
    // Only a regular file is ever replaced: a device, a FIFO or a folder
    // named by mistake is refused before anything is written.
    if (!S_ISREG(st.st_mode)) RaiseCode(kNotRegularFile, path);
    mode = st.st_mode & 07777;
    // Replacing goes through the folder; it must not succeed where writing
    // the file itself would be refused (another user's read-only level).
    CheckFault(FileOp::Open, path);
    const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0) RaiseErrno(errno, path);
    ::close(probe);
    if (st.st_nlink > 1 && links == Links::WriteThrough) {
      staged.way_ = WriteWay::InPlace;
      return staged;
    }
  } else {
    mode = 0666 & ~kUmask;
  }

  RemoveStaleTemporaries(FolderOf(path));
  std::string temp;
  const int fd = MakeTemporary(FolderOf(path), temp);
  if (fd < 0) {
    // A level the user may write, in a folder where they may not make a
    // file: written in place, with its backup in the user's cache folder.
    if (exists && FolderRefusesNewFiles(errno)) {
      staged.way_ = WriteWay::InPlaceBackupInCache;
      return staged;
    }
    RaiseErrno(errno, path);
  }
  FileHandle out(fd);
  try {
    for (auto piece : pieces) WriteAll(fd, piece.data(), piece.size(), path);
    CheckFault(FileOp::Sync, path);
    if (::fsync(fd) != 0) RaiseErrno(errno, path);
    if (exists) {
      // Owner and group where the process may set them (as root, or the
      // group alone for a group of its own); the mode after, since a change
      // of owner clears the set-ID bits.
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    ::fchmod(fd, mode);
  } catch (...) {
    out.Close();
    ::unlink(temp.c_str());
    throw;
  }
  // Kept open and locked until it is renamed: no other process takes it
  // for an abandoned temporary in between.
  staged.temp_ = temp;
  staged.file_ = std::move(out);
  staged.way_ = WriteWay::Replaced;
  return staged;
}

WriteWay StagedContent::PutInPlace() {
  if (done_) throw std::logic_error("staged content put in place twice");
  done_ = true;
  if (way_ != WriteWay::Replaced) {
    OverwriteInPlace(path_, pieces_, way_ == WriteWay::InPlaceBackupInCache);
    return way_;
  }
  try {
    CheckFault(FileOp::Rename, path_);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) RaiseErrno(errno, path_);
    file_.Close();
  } catch (...) {
    Discard();
    throw;
  }
  temp_.clear();
  // The rename itself reaches the disk with the folder.
  SyncFolder(FolderOf(path_));
  return WriteWay::Replaced;
}

void StagedContent::Discard() {
  done_ = true;
  file_.Close();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

WriteWay ReplaceFileContents(const std::string& requested, std::span<const std::span<const uint8_t>> pieces, Links links) {
  return StageFileContents(requested, pieces, links).PutInPlace();
}

std::vector<std::string> InterruptedSaveBackups(const std::string& requested) {
  const std::string path = FileMeant(requested);
  std::vector<std::string> found;
  auto look = [&](const std::string& stem) {
    // Backups are named stem, stem-2, stem-3... in turn: where neither of
    // the first two is there, there is none to list (a tool checking level
    // after level reads no folder for it).
    struct stat first;
    if (::lstat(stem.c_str(), &first) != 0 && ::lstat((stem + "-2").c_str(), &first) != 0) return;
    const std::string folder = FolderOf(stem), prefix = BaseName(stem);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string rest = name.substr(prefix.size());
      if (!rest.empty() && (rest[0] != '-' || rest.find_first_not_of("0123456789", 1) != std::string::npos)) continue;
      struct stat st;
      if (::lstat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(folder + name);
    }
    ::closedir(d);
  };
  look(path + kBackupSuffix);
  // The cache folder's backups, when there is any.
  struct stat st;
  if (::lstat((CacheFolder() + "backups").c_str(), &st) != 0) {
    std::sort(found.begin(), found.end());
    return found;
  }
  look(CacheBackupStem(path));
  // A backup made through another hard link of the same file is found by
  // the file's identity.
  if (::stat(path.c_str(), &st) == 0) {
    const std::vector<std::string> note = [&] {
      try {
        return ReadTextLines(IdentityNote(st));
      } catch (const std::exception&) {
        return std::vector<std::string>{};
      }
    }();
    // The note holds when the level it names is still this file (an inode
    // of a removed level may be reused by another file).
    struct stat b, level;
    if (note.size() >= 2 && ::stat(note[1].c_str(), &level) == 0 && level.st_dev == st.st_dev && level.st_ino == st.st_ino &&
        ::lstat(note[0].c_str(), &b) == 0 && S_ISREG(b.st_mode))
      found.push_back(note[0]);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string UserCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/halvesk/";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/halvesk/";
}

std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> found;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return found;
  const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    struct stat st;
    if (::lstat((base + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(base + name);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

long CurrentProcessId() { return static_cast<long>(::getpid()); }

std::string WholePathOf(const std::string& path) { return WholePath(path); }

std::optional<FileHandle> TryLockFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return std::nullopt;
  // flock's locks belong to the open file, so two opens conflict even
  // within one process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return FileHandle(fd, path);
}

bool FileLockHeld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "./";
  return FolderOf(std::string(buf, static_cast<size_t>(n)));
}

bool RunningUnderWine() { return false; }

void CreateFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) RaiseErrno(ec.value(), path);
  if (!std::filesystem::is_directory(path, ec)) RaiseErrno(ENOTDIR, path);
}

void PrepareToolProcess() {
  // Levels are read one after another into blocks of megabytes: keep them in
  // the heap, where the next level reuses their pages, rather than mapping
  // and zeroing fresh ones for each.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace halvesk
