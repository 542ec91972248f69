// The file layer over Win32 calls. Paths are UTF-8 in the editor and UTF-16
// here; Windows error codes map to the same codes and texts as elsewhere
// (2 file not found, 3 path not found, 5 access denied, 101 disk full).
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace halvesk {
namespace {

using detail::CheckFault;
using detail::FolderOf;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The system's own words for a code outside the ones the editor names.
std::string SystemText(DWORD err) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = n && text ? std::wstring(text, n) : L"Windows error " + std::to_wstring(err);
  if (text) LocalFree(text);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L'.')) w.pop_back();
  return Narrow(w);
}

[[noreturn]] void RaiseWindows(DWORD err, const std::string& path) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND: throw MakeIoError(kFileNotFound, path);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: throw MakeIoError(kPathNotFound, path);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: throw MakeIoError(kAccessDenied, path);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: throw MakeIoError(kDiskFull, path);
    case ERROR_HANDLE_EOF: throw MakeIoError(kReadBeyondEnd, path);
    default: {
      const int code = kSystemErrorBase + static_cast<int>(err);
      throw EInOutError(code, path.empty() ? SystemText(err) : SystemText(err) + " (" + path + ")");
    }
  }
}

[[noreturn]] void RaiseLast(const std::string& path) { RaiseWindows(GetLastError(), path); }

HANDLE H(const FileHandle& file) { return reinterpret_cast<HANDLE>(file.Handle()); }

void WriteAll(HANDLE h, const uint8_t* data, size_t n, const std::string& path) {
  CheckFault(FileOp::Write, path);
  while (n > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) RaiseLast(path);
    if (written == 0) throw MakeIoError(kDiskFull, path);
    data += written;
    n -= written;
  }
}

// Only a file on disk is handed back: a device or a pipe named by mistake
// is refused.
FileHandle OpenWith(const std::string& path, DWORD access, DWORD share) {
  CheckFault(FileOp::Open, path);
  HANDLE h = CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A folder cannot be opened as a file: Windows says access denied,
    // which would send the user after permissions.
    const DWORD err = GetLastError();
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) throw MakeIoError(kNotRegularFile, path);
    RaiseWindows(err, path);
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    throw MakeIoError(kNotRegularFile, path);
  }
  return FileHandle(reinterpret_cast<FileHandle::Native>(h), path);
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> FilesInFolder(const std::string& folder) {
  const std::string prefix = folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(Wide(prefix + "*").c_str(), &found);
  std::vector<std::string> names;
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return names;
    RaiseWindows(err, folder);
  }
  do {
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
      names.push_back(Narrow(found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
  // FILETIME counts 100 ns from 1601; counted from 1970 in nanoseconds, as
  // on POSIX, it fits 64 bits until 2262 (from 1601 it would not).
  constexpr int64_t k1601To1970 = 116444736000000000;
  const auto ticks = static_cast<int64_t>(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  return FileStamp{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                   join(info.nFileSizeHigh, info.nFileSizeLow), (ticks - k1601To1970) * 100};
}

void ClearFileAttributes(const std::string& path) {
  const std::wstring w = Wide(path);
  const DWORD attributes = GetFileAttributesW(w.c_str());
  constexpr DWORD kInTheWay = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kInTheWay)) SetFileAttributesW(w.c_str(), attributes & ~kInTheWay);
}

void FileHandle::Close() {
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

// A level open for reading and writing may still be read by others (a game
// or viewer that has it open), not written; a read-only open lets others do
// anything, so that reading never stands in anyone's way.
FileHandle OpenReadWrite(const std::string& path) { return OpenWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ); }

FileHandle OpenReadOnly(const std::string& path) {
  return OpenWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

uint64_t FileLength(const FileHandle& file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(file), &size)) RaiseLast(file.Path());
  return static_cast<uint64_t>(size.QuadPart);
}

namespace {
std::atomic<size_t> g_fileBufferBytes{0};
}  // namespace

// Windows commits fresh pages cheaply as the read fills them: plain memory.
FileBuffer::FileBuffer(size_t size) : blockSize_(std::max<size_t>(size, 1)), size_(size) {
  block_ = new uint8_t[blockSize_];
  data_ = static_cast<uint8_t*>(block_);
  g_fileBufferBytes += size_;
}

FileBuffer::~FileBuffer() {
  delete[] static_cast<uint8_t*>(block_);
  g_fileBufferBytes -= size_;
}

size_t FileBuffer::BytesInUse() { return g_fileBufferBytes; }

size_t ReadUpTo(const FileHandle& file, uint64_t offset, void* dest, size_t n) {
  CheckFault(FileOp::Read, file.Path());
  auto* out = static_cast<uint8_t*>(dest);
  size_t done = 0;
  while (done < n) {
    OVERLAPPED at{};
    const uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    if (!ReadFile(H(file), out + done, chunk, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      RaiseLast(file.Path());
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

StagedContent StageFileContents(const std::string& path, std::span<const std::span<const uint8_t>> pieces, Links) {
  StagedContent staged;
  staged.path_ = path;
  const std::wstring target = Wide(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  // INVALID_FILE_ATTRIBUTES says only that the attributes could not be read
  // (no such file, or no right to look): it is not a read-only flag.
  const bool known = attributes != INVALID_FILE_ATTRIBUTES;
  if (known && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) throw MakeIoError(kNotRegularFile, path);
  const bool exists = known;
  if (exists) {
    // Replacing goes through the folder; it must not succeed where writing
    // the file itself would be refused (a read-only level, one another
    // program holds open for writing).
    CheckFault(FileOp::Open, path);
    if (attributes & FILE_ATTRIBUTE_READONLY) throw MakeIoError(kAccessDenied, path);
    HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) RaiseLast(path);
    const bool disk = GetFileType(probe) == FILE_TYPE_DISK;
    CloseHandle(probe);
    if (!disk) throw MakeIoError(kNotRegularFile, path);
  }
  staged.exists_ = exists;

  // A new file beside the old one, written and flushed, later put in its
  // place. A temporary left by a killed run may carry the name this run
  // would choose (process IDs are reused): the next name is tried.
  static unsigned counter = 0;
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  CheckFault(FileOp::Create, path);
  for (int attempt = 0; attempt < 1000 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = Wide(FolderOf(path)) + L".halvesk-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) RaiseLast(path);
  }
  if (h == INVALID_HANDLE_VALUE) RaiseLast(path);
  try {
    for (auto piece : pieces) WriteAll(h, piece.data(), piece.size(), path);
    CheckFault(FileOp::Sync, path);
    if (!FlushFileBuffers(h)) RaiseLast(path);
    const HANDLE written = h;
    h = INVALID_HANDLE_VALUE;
    if (!CloseHandle(written)) RaiseLast(path);
  } catch (...) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    DeleteFileW(temp.c_str());
    throw;
  }
  staged.temp_ = Narrow(temp);
  staged.way_ = WriteWay::Replaced;
  return staged;
}

namespace {
void SetLength(HANDLE h, uint64_t length, const std::string& path) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) RaiseLast(path);
}
}  // namespace

void CutFileTo(const std::string& path, uint64_t length) {
  FileHandle file = OpenWith(path, GENERIC_WRITE, FILE_SHARE_READ);
  CheckFault(FileOp::Truncate, path);
  SetLength(H(file), length, path);
  CheckFault(FileOp::Sync, path);
  if (!FlushFileBuffers(H(file))) RaiseLast(path);
}

void AppendToFile(const std::string& path, uint64_t length, std::span<const std::span<const uint8_t>> pieces) {
  FileHandle file = OpenWith(path, GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ);
  if (FileLength(file) != length) throw MakeIoError(kChangedSince, path);
  try {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(H(file), at, nullptr, FILE_BEGIN)) RaiseLast(path);
    for (const auto piece : pieces) WriteAll(H(file), piece.data(), piece.size(), path);
    CheckFault(FileOp::Sync, path);
    if (!FlushFileBuffers(H(file))) RaiseLast(path);
  } catch (...) {
    // What was written of the new bytes goes; the file's own stay.
    try {
      SetLength(H(file), length, path);
      FlushFileBuffers(H(file));
    } catch (...) {
    }
    throw;
  }
}

WriteWay StagedContent::PutInPlace() {
  if (done_) throw std::logic_error("staged content put in place twice");
  done_ = true;
  const std::wstring target = Wide(path_);
  const std::wstring temp = Wide(temp_);
  bool tempIsTheOnlyCopy = false;
  try {
    // ReplaceFileW keeps the old file's attributes and security; where the
    // file system cannot (or the old file went meanwhile), a plain rename
    // over it does the job.
    DWORD replaceError = ERROR_FILE_NOT_FOUND;
    bool replaced = false;
    if (exists_) {
      if (const int injected = detail::TakeFault(FileOp::Rename)) {
        // The seam stands in for ReplaceFileW failing with a Windows code;
        // 1176 means it has already removed the old file.
        if (injected == ERROR_UNABLE_TO_MOVE_REPLACEMENT) DeleteFileW(target.c_str());
        replaceError = static_cast<DWORD>(injected);
      } else {
        replaced = ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (!replaced) replaceError = GetLastError();
      }
    }
    if (!replaced) {
      // After ERROR_UNABLE_TO_MOVE_REPLACEMENT the old file is gone and the
      // temporary file holds the only copy of the level: it must survive
      // whatever happens next.
      tempIsTheOnlyCopy = replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
      bool moved = false;
      if (const int injected = detail::TakeFault(FileOp::Move)) {
        SetLastError(static_cast<DWORD>(injected));
      } else {
        moved = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      }
      if (!moved) {
        if (tempIsTheOnlyCopy) {
          const std::string kept = temp_;
          temp_.clear();
          throw EInOutError(kSystemErrorBase + static_cast<int>(replaceError),
                            SystemText(replaceError) + " (" + path_ + "); the level's new content is kept in " + kept);
        }
        RaiseWindows(exists_ ? replaceError : GetLastError(), path_);
      }
    }
  } catch (...) {
    Discard();
    throw;
  }
  temp_.clear();
  return WriteWay::Replaced;
}

void StagedContent::Discard() {
  done_ = true;
  if (!temp_.empty()) DeleteFileW(Wide(temp_).c_str());
  temp_.clear();
}

WriteWay ReplaceFileContents(const std::string& path, std::span<const std::span<const uint8_t>> pieces, Links links) {
  return StageFileContents(path, pieces, links).PutInPlace();
}

// Windows saves never write a level in place, so they leave no backups.
std::vector<std::string> InterruptedSaveBackups(const std::string&) { return {}; }

std::string UserCacheFolder() {
  wchar_t buf[32768];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buf, 32768);
  if (n == 0 || n >= 32768) return ExecutableFolder() + "cache\\";
  return Narrow(std::wstring(buf, n)) + "\\Halvesk\\";
}

std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> found;
  const std::string base = folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(Wide(base + "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return found;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = Narrow(data.cFileName);
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) found.push_back(base + name);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  std::sort(found.begin(), found.end());
  return found;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) != 0; }

long CurrentProcessId() { return static_cast<long>(GetCurrentProcessId()); }

std::string WholePathOf(const std::string& path) {
  std::wstring buf(32768, L'\0');
  const DWORD n = GetFullPathNameW(Wide(path).c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  return Narrow(buf);
}

std::optional<FileHandle> TryLockFile(const std::string& path) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    CloseHandle(h);
    return std::nullopt;
  }
  return FileHandle(reinterpret_cast<FileHandle::Native>(h), path);
}

bool FileLockHeld(const std::string& path) {
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at{};
  const bool taken = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
  if (taken) UnlockFileEx(h, 0, 1, 0, &at);
  CloseHandle(h);
  return !taken;
}

std::string ExecutableFolder() {
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return "./";
  buf.resize(n);
  return FolderOf(Narrow(buf));
}

void PrepareToolProcess() {
  // The tool's lines go out as written, LF and all, as on other systems;
  // UTF-8 names show as such in the console.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

void CreateFolders(const std::string& path) {
  const std::wstring wide = Wide(path);
  // Each folder on the way, from the first; a drive, a share's name or a
  // folder already there refuses to be made, which is fine. The last says
  // whether it worked.
  for (size_t i = 1; i < wide.size(); ++i)
    if ((wide[i] == L'\\' || wide[i] == L'/') && wide[i - 1] != L':') CreateDirectoryW(wide.substr(0, i).c_str(), nullptr);
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) RaiseLast(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) RaiseLast(path);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) RaiseWindows(ERROR_DIRECTORY, path);
}

bool RunningUnderWine() {
  // wine's ntdll exports its version; Windows' does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace halvesk
