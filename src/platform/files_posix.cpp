// The file layer over POSIX calls.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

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

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void ClearFileAttributes(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

void FileHandle::Close() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

static FileHandle OpenWith(const std::string& path, int flags) {
  CheckFault(FileOp::Open, path);
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) RaiseErrno(errno, path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    RaiseCode(kAccessDenied, path);
  }
  return FileHandle(fd, path);
}

FileHandle OpenReadWrite(const std::string& path) { return OpenWith(path, O_RDWR); }

FileHandle OpenReadOnly(const std::string& path) { return OpenWith(path, O_RDONLY); }

uint64_t FileLength(const FileHandle& file) {
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) RaiseErrno(errno, file.Path());
  return static_cast<uint64_t>(st.st_size);
}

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

void RewriteInPlace(const FileHandle& file, std::span<const uint8_t> data) {
  if (::lseek(Fd(file), 0, SEEK_SET) < 0) RaiseErrno(errno, file.Path());
  WriteAll(Fd(file), data.data(), data.size(), file.Path());
  CheckFault(FileOp::Truncate, file.Path());
  if (::ftruncate(Fd(file), static_cast<off_t>(data.size())) != 0) RaiseErrno(errno, file.Path());
}

namespace {

// The file a path means: a level reached through a symbolic link is its
// target, so the edit reaches the file and the link stays a link.
std::string FileMeant(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target = real;
  std::free(real);
  return target;
}

// Writes pieces over the file in place: for a file with other hard links,
// which a rename would leave holding the old content. The old bytes are
// read first and put back if the write fails part-way.
void OverwriteInPlace(const std::string& path, std::span<const std::span<const uint8_t>> pieces) {
  const std::vector<uint8_t> old = ReadFileBytes(path);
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
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

void ReplaceFileContents(const std::string& requested, std::span<const std::span<const uint8_t>> pieces) {
  const std::string path = FileMeant(requested);
  // Keep the mode, owner and group of the file being replaced; a new file
  // gets the usual mode for the process's umask.
  mode_t mode = 0;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    mode = st.st_mode & 07777;
    // Replacing goes through the folder; it must not succeed where writing
    // the file itself would be refused (another user's read-only level).
    CheckFault(FileOp::Open, path);
    const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) RaiseErrno(errno, path);
    ::close(probe);
    if (st.st_nlink > 1) {
      OverwriteInPlace(path, pieces);
      return;
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temp = FolderOf(path) + ".halvesk-XXXXXX";
  CheckFault(FileOp::Create, path);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) RaiseErrno(errno, path);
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
    if (::close(out.Release()) != 0) RaiseErrno(errno, path);
    CheckFault(FileOp::Rename, path);
    if (::rename(temp.c_str(), path.c_str()) != 0) RaiseErrno(errno, path);
  } catch (...) {
    out.Close();
    ::unlink(temp.c_str());
    throw;
  }
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "./";
  return FolderOf(std::string(buf, static_cast<size_t>(n)));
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
