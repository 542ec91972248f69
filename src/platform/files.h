// Our file layer: the few file operations the editor needs, each with its
// outcome tested. A failure raises EInOutError with the system's code.
//
// Writes that replace a file's content go through ReplaceFileContents, which
// never leaves a half-written file behind: the old content stays on disk
// until the new one is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace halvesk {

// The operations a test can make fail (see InjectFileFault).
enum class FileOp { Open, Read, Write, Truncate, Sync, Create, Rename, Move };

// Test seam: the (skip + 1)-th next call of op on this thread fails with the given errno,
// as the system would report it; with kKillProcess the process ends there
// at once, as a kill would end it. Tests run as root, where permission bits
// stop nothing, so this is how they reach the failure paths.
inline constexpr int kKillProcess = -9;
void InjectFileFault(FileOp op, int code, int skip = 0);
void ClearFileFaults();
// The faults armed on this thread, taken off it, for work this thread
// hands to another (ArmFileFaults there); and given back when it is done.
struct ArmedFault {
  bool Armed = false;
  int Code = 0;
  int Skip = 0;
};
using ArmedFaults = std::array<ArmedFault, 8>;
ArmedFaults TakeFileFaults();
void ArmFileFaults(const ArmedFaults& faults);

bool FileExists(const std::string& path);
bool IsFolder(const std::string& path);
// The names of the regular files directly in folder, in byte order; a
// folder that cannot be read raises, naming it.
std::vector<std::string> FilesInFolder(const std::string& folder);

// What tells a file's content apart without reading it: where it lies, its
// size and its modification time. Equal stamps mean the file was not
// rewritten in between, to the file system's clock.
struct FileStamp {
  uint64_t Device = 0, Inode = 0, Size = 0;
  int64_t ModifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of a regular file; nothing when path is no regular file.
std::optional<FileStamp> StampOf(const std::string& path);

// Clears what would stop the file being written back: the read-only and
// hidden attributes on Windows, a missing owner write permission elsewhere.
// The outcome is ignored.
void ClearFileAttributes(const std::string& path);

// An open file of the system (a descriptor, or a Windows handle), closed
// when the object dies.
class FileHandle {
public:
  using Native = intptr_t;
  static constexpr Native kNone = -1;
  FileHandle() = default;
  explicit FileHandle(Native handle, std::string path = {}) : handle_(handle), path_(std::move(path)) {}
  FileHandle(FileHandle&& other) noexcept : path_(std::move(other.path_)) { handle_ = other.Release(); }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  Native Handle() const { return handle_; }
  // The path it was opened by, named in its errors.
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return handle_ != kNone; }
  Native Release();
  void Close();

private:
  Native handle_ = kNone;
  std::string path_;
};

// Opens an existing file for reading and writing. Raises "File not found" when
// it does not exist, "File access denied" when it cannot be written, and
// code 102 for anything but a regular file (opened without blocking, so a
// FIFO or a device never hangs the caller).
FileHandle OpenReadWrite(const std::string& path);

// Opens an existing file for reading only.
FileHandle OpenReadOnly(const std::string& path);

// Length of an open file in bytes.
uint64_t FileLength(const FileHandle& file);

// Reads exactly n bytes at offset; a short read raises code 100.
void ReadAt(const FileHandle& file, uint64_t offset, void* dest, size_t n);

// Reads up to n bytes at offset and returns how many arrived (0 at or past the end).
size_t ReadUpTo(const FileHandle& file, uint64_t offset, void* dest, size_t n);

// Memory for a whole file's bytes, as a level is read into: where the
// system can, its whole 2 MiB stretches are backed by large pages, so that
// filling megabytes takes a few page faults instead of one for each 4 KiB
// (on a virtual machine those faults cost more than the copy). The bytes
// are not zeroed first.
class FileBuffer {
public:
  explicit FileBuffer(size_t size);
  ~FileBuffer();
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  uint8_t* Data() { return data_; }
  std::span<const uint8_t> Bytes() const { return {data_, size_}; }
  // The memory the live buffers' bytes take, in whole pages. Besides them
  // the last buffer let go stays mapped for the next file read.
  static size_t BytesInUse();

private:
  void* block_ = nullptr;  // as the system gave it
  size_t blockSize_ = 0;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};
// Reads a whole file, without changing it, into such a buffer. A file over
// 2 GiB is refused with code 103, as ReadFileBytes refuses it.
std::shared_ptr<const FileBuffer> ReadFileBuffer(const std::string& path);
// The same, leaving the skipLength bytes from skipFrom unread (they hold
// whatever the memory held): for a reader that needs no part of them.
std::shared_ptr<const FileBuffer> ReadFileBufferSkipping(const std::string& path, uint64_t skipFrom, uint64_t skipLength);

// A file read one stretch at a time into memory that each stretch reuses.
// A file over 2 GiB is refused with code 103.
class FileInParts {
public:
  explicit FileInParts(const std::string& path);
  uint64_t Size() const { return size_; }
  // Reads the bytes [from, to) and gives where they are, until the next
  // call; a file that ends before them raises code 100.
  const uint8_t* Load(uint64_t from, uint64_t to);

private:
  FileHandle file_;
  uint64_t size_ = 0;
  std::unique_ptr<uint8_t[]> stretch_;  // not cleared: every byte given was read
  size_t room_ = 0;
};

// Reads a whole file without changing it. A file over 2 GiB is refused
// with code 103.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The same into bytes, reusing its memory: a tool that reads file after file
// touches fresh pages only when a file is larger than the ones before.
void ReadFileBytesInto(const std::string& path, std::vector<uint8_t>& bytes);

// How ReplaceFileContents put the new content in place.
enum class WriteWay {
  Replaced,              // a flushed temporary file renamed over the old one
  InPlace,               // written over the file itself (other hard links see it too)
  InPlaceBackupInCache,  // the same, the level's folder taking no new file
};

// Replaces the content of path with the concatenation of pieces: writes a
// temporary file in the same folder, flushes it to disk and renames it over
// path, keeping path's mode, and its owner and group where the process may.
// A path that is a symbolic link replaces the link's target (a link whose
// target does not exist creates it). Anything but a regular file (a folder,
// a device, a FIFO) is refused with code 102 before anything is written.
//
// A file with other hard links, or in a folder that takes no new file, is
// written in place so that every link sees the new content: its old bytes
// go first to a flushed backup (beside it, or in the user's cache folder
// when its folder takes no file), which is removed once the new content is
// on disk; a failed write puts the old bytes back. A process killed during
// it leaves the backup, which InterruptedSaveBackups finds.
//
// A file that could not be written itself is refused with "File access
// denied", although its folder would allow the rename. Temporary files of
// ours that earlier saves left in the folder (older than this process) are
// removed. On any failure the temporary file is removed, the error is
// raised, and path keeps its previous content.
//
// With Links::Replace, a file with other hard links is replaced like any
// other (the name gets the new content, the other links keep the old): for
// files the program makes, such as exports, where writing through another
// name would change a file the user never named.
enum class Links { WriteThrough, Replace };
WriteWay ReplaceFileContents(const std::string& path, std::span<const std::span<const uint8_t>> pieces,
                             Links links = Links::WriteThrough);

// A file's new content written beside it and flushed, not yet in place:
// the first half of ReplaceFileContents, so that several files can be
// written and then all put in place together, or none. Until PutInPlace
// the file keeps its old content; a staged content that dies, or is
// discarded, without being put in place removes its temporary file. A
// file that is written in place (other hard links, a folder that takes no
// new file) stages nothing: PutInPlace writes it then, from pieces, which
// must outlive it.
class StagedContent {
public:
  StagedContent() = default;
  StagedContent(StagedContent&& other) noexcept { *this = std::move(other); }
  StagedContent& operator=(StagedContent&& other) noexcept;
  ~StagedContent() { Discard(); }

  // The file that is meant (a symbolic link's target).
  const std::string& Path() const { return path_; }
  // Where the new content waits (empty for a file written in place).
  const std::string& StagedPath() const { return temp_; }
  WriteWay Way() const { return way_; }
  // Puts the new content in place as ReplaceFileContents does; on a
  // failure the file keeps its old content and the error names it. Once
  // only.
  WriteWay PutInPlace();
  void Discard();

private:
  friend StagedContent StageFileContents(const std::string&, std::span<const std::span<const uint8_t>>, Links);
  std::string path_, temp_;
  std::vector<std::span<const uint8_t>> pieces_;
  FileHandle file_;
  WriteWay way_ = WriteWay::Replaced;
  bool exists_ = false;
  bool done_ = false;
};
StagedContent StageFileContents(const std::string& path, std::span<const std::span<const uint8_t>> pieces,
                                Links links = Links::WriteThrough);

// Replaces the contents of several files together, all or none: each new
// content is staged (written beside its file and flushed) before any file
// is touched, then each is put in place in order. When a step fails, the
// files already put in place get their previous bytes back (previous[i],
// as the caller read them), the staged ones are removed, and the error
// raised names the file that failed and says that no file was changed
// (or which could not be put back, whose previous bytes are then written
// beside it as FILE.halvesk-backup). Returns how each was written.
//
// A file given AppendAfter keeps its bytes and gets Pieces written after
// them, in place: the file must be exactly that long (one of another length
// raises kChangedSince before any file is touched), nothing is staged, and
// putting it back cuts it to that length, so its previous[i] may be empty.
// This is how a sound bank takes a new sample: the bytes written are the
// new ones only, and every earlier byte stays where it was.
struct NewContents {
  std::string Path;
  std::vector<std::span<const uint8_t>> Pieces;
  std::optional<uint64_t> AppendAfter;
};
//
// Until every file is in place, a journal in the user's cache folder lists
// the files with their previous bytes (flushed before the first file is
// touched): a process killed between two files leaves it, and the next run
// finds it (InterruptedWrites) and can put the previous bytes back.
std::vector<WriteWay> ReplaceFilesTogether(std::span<const NewContents> files,
                                           std::span<const std::vector<uint8_t>> previous);

// Writes pieces after the file's first length bytes, in place, and flushes
// them: the file must be exactly length bytes long (raises kChangedSince
// otherwise, writing nothing). A failed write cuts the file back to length
// before it raises.
void AppendToFile(const std::string& path, uint64_t length, std::span<const std::span<const uint8_t>> pieces);
// Cuts a file to its first length bytes and flushes it.
void CutFileTo(const std::string& path, uint64_t length);

// A write of several files together that never finished.
struct InterruptedWrite {
  std::string Journal;
  struct File {
    std::string Path;      // whole
    std::string Previous;  // its bytes from before the write
    std::string Staged;    // the new content not yet in place, when it is still there
    uint64_t OldHash = 0, NewHash = 0;
    // A file appended to: the length it had, and the new bytes' length;
    // the hashes are then the new bytes' (NewHash) and nothing (OldHash).
    std::optional<uint64_t> AppendAfter;
    uint64_t Appended = 0;
  };
  std::vector<File> Files;
  // Whose current bytes are the new ones (put in place), the previous ones
  // (never reached), or neither (changed by something else since).
  enum class State { Placed, NotPlaced, ChangedSince };
  State StateOf(const File& f) const;
};
// The interrupted writes, oldest first; only those naming path (any name
// of it that makes the same whole path), when given.
std::vector<InterruptedWrite> InterruptedWrites(const std::string& path = {});
// Puts the previous bytes back into each file that holds the write's new
// ones, leaves the others, then forgets the write. Returns the files put back.
std::vector<std::string> PutBackInterruptedWrite(const InterruptedWrite& write);
// Forgets the write, leaving every file as it is now.
void ForgetInterruptedWrite(const InterruptedWrite& write);

// The ending of an in-place write's backup: LEVEL.halvesk-backup (then -2,
// -3... while an older one is still there).
inline constexpr const char* kBackupSuffix = ".halvesk-backup";

// The backups of path's previous content that in-place writes left behind
// because they never finished (the process was killed, the power failed):
// beside it or in the user's cache folder. Empty for a file saved cleanly.
std::vector<std::string> InterruptedSaveBackups(const std::string& path);

// Reads a text file as lines without their CR LF or LF endings, byte for byte.
std::vector<std::string> ReadTextLines(const std::string& path);

// Folder of the running executable, with its trailing separator.
std::string ExecutableFolder();

// Where the data files (trresources.lst, Readme.txt) are: beside the
// executable, or else in the share folder of the installation it belongs to
// (BIN/../share/halvesk/), with the trailing separator. Beside the
// executable when neither holds them.
std::string DataFolder();

// Sets up a command-line process that reads level after level: large blocks
// stay in the heap, where the next level reuses them, and the standard
// output carries the tool's lines exactly as written (no CR added).
void PrepareToolProcess();

// Makes the folder at path, and its parents where they are missing; a
// folder already there is fine. An error names path.
void CreateFolders(const std::string& path);

// The user's cache folder for Halvesk, with its trailing separator:
// $XDG_CACHE_HOME/halvesk/ or ~/.cache/halvesk/ on POSIX,
// %LOCALAPPDATA%\Halvesk\ on Windows. It may not exist yet.
std::string UserCacheFolder();

// The files directly in folder whose names end with suffix, as full paths,
// sorted; none when the folder cannot be read.
std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& suffix);

// Removes a file; false when it could not be removed (it is gone already,
// or may not be removed).
bool RemoveFile(const std::string& path);

// The process's own ID.
long CurrentProcessId();

// path made whole (absolute, its "." and ".." parts resolved as names), as
// this process sees it; as it is when that cannot be told.
std::string WholePathOf(const std::string& path);

// An exclusive lock on a file, held for as long as the object lives (and
// let go by the system when the process ends, however it ends): how one run
// tells another that a file is in use. The file is made when missing.
// Nothing when another holder has the lock, or the file cannot be made.
// Locks of one process conflict too, when taken through two objects.
std::optional<FileHandle> TryLockFile(const std::string& path);
// Whether some holder has the lock on path now; false when no file is there.
bool FileLockHeld(const std::string& path);

// A path's folder, with its trailing separator ("" for a bare name), and its
// last part, split at the system's separators only ('/' on POSIX, where a
// backslash belongs to the name; '\\' and '/' on Windows).
std::string FolderPart(const std::string& path);
std::string FileNamePart(const std::string& path);

// The path of name in folder, joined by the system's separator.
std::string PathInFolder(const std::string& folder, const std::string& name);

// True for a Windows build running under wine rather than on Windows.
bool RunningUnderWine();

// The program's arguments in UTF-8, argv[0] first: as given on POSIX, read
// from the wide command line on Windows (where argv holds the ANSI code
// page, and a path outside it would be lost).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace halvesk
