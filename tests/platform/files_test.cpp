#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <optional>

#include "platform/errors.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

TEST(Errors, TextsOfInputOutputCodes) {
  EXPECT_EQ(IoErrorText(2), "File not found");
  EXPECT_EQ(IoErrorText(5), "File access denied");
  EXPECT_EQ(IoErrorText(100), "Read beyond end of file");
  EXPECT_EQ(IoErrorText(101), "Disk full");
  EXPECT_FALSE(IoErrorText(EIO).empty());
  EXPECT_EQ(IoErrorFromErrno(ENOENT).ErrorCode, 2);
  EXPECT_EQ(IoErrorFromErrno(EACCES).ErrorCode, 5);
  EXPECT_EQ(IoErrorFromErrno(ENOSPC).ErrorCode, 101);
  // System errors keep their own texts: their numbers are not our codes.
  for (int err : {EIO, ENETDOWN, ENETUNREACH, EBUSY}) {
    EXPECT_STREQ(IoErrorFromErrno(err).what(), std::strerror(err)) << err;
    EXPECT_EQ(IoErrorFromErrno(err).ErrorCode, kSystemErrorBase + err);
  }
  EXPECT_STREQ(IoErrorFromErrno(EIO, "/x/y.tr2").what(), (std::string(std::strerror(EIO)) + " (/x/y.tr2)").c_str());
}

TEST(Errors, StrToInt) {
  EXPECT_EQ(StrToInt("12"), 12);
  EXPECT_EQ(StrToInt("-3"), -3);
  EXPECT_EQ(StrToInt("+7"), 7);
  for (const char* bad : {"", " 1", "1 ", "x", "1.5", "-", "99999999999"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
    }
  }
}

TEST(Files, ReplaceKeepsModeAndLeavesNoTemporary) {
  TempDir dir;
  std::string path = dir.File("f");
  WriteBytes(path, {1, 2, 3});
  ::chmod(path.c_str(), 0604);
  std::vector<uint8_t> a = {4, 5}, b = {6};
  std::span<const uint8_t> pieces[] = {a, b};
  ReplaceFileContents(path, pieces);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{4, 5, 6}));
  struct stat st;
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"f"});
}

// Export makes the folder it is told to write into, parents and all; a
// file standing in the way is refused, by name.
TEST(Files, CreateFoldersMakesParentsAndRefusesAFile) {
  TempDir dir;
  const std::string nested = dir.File("a/b/c");
  CreateFolders(nested);
  CreateFolders(nested);  // already there
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_EQ(PathInFolder(nested, "x.wav"), nested + "/x.wav");
  EXPECT_EQ(PathInFolder(nested + "/", "x.wav"), nested + "/x.wav");
  EXPECT_EQ(PathInFolder("", "x.wav"), "x.wav");
  WriteBytes(dir.File("file"), {1});
  try {
    CreateFolders(dir.File("file/sub"));
    ADD_FAILURE() << "a folder was made under a file";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(dir.File("file/sub")), std::string::npos) << e.what();
  }
}

// Opening changes no permission bit on POSIX: there is no attribute that
// would stop a save, and the mode is the user's.
TEST(Files, ClearAttributesChangesNothingHere) {
  TempDir dir;
  std::string path = dir.File("ro");
  WriteBytes(path, {1});
  ::chmod(path.c_str(), 0444);
  ClearFileAttributes(path);
  struct stat st;
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ClearFileAttributes(dir.File("missing"));  // ignored
}

TEST(Files, ReadTextLinesSplitsCrLfAndLf) {
  TempDir dir;
  std::string text = "one\r\ntwo\nthree\r\n\nlast";
  WriteBytes(dir.File("t"), std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(ReadTextLines(dir.File("t")), (std::vector<std::string>{"one", "two", "three", "", "last"}));
}

WriteWay Replace(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::span<const uint8_t> pieces[] = {bytes};
  return ReplaceFileContents(path, pieces);
}

// A save writes the file the user means: through a symbolic link to its
// target, to every hard link of it, keeping owner, group and mode.
// Whole files read into file buffers, one after another as a game's levels
// are: each holds exactly its file's bytes, also where it takes over the
// memory of one read before (larger, and holding other bytes), and the
// memory counted is the live buffers' pages.
TEST(Files, FileBuffersHoldExactlyTheirFile) {
  TempDir dir;
  auto bytesOf = [](size_t n, uint8_t seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 12));
    return b;
  };
  const size_t before = FileBuffer::BytesInUse();
  struct Case {
    size_t Size;
    uint8_t Seed;
  };
  for (const Case& c : {Case{0, 1}, Case{5, 2}, Case{(3u << 20) + 17, 3}, Case{(5u << 19) + 1, 4}, Case{(2u << 20), 5},
                        Case{4096, 6}}) {
    SCOPED_TRACE(c.Size);
    const std::vector<uint8_t> want = bytesOf(c.Size, c.Seed);
    WriteBytes(dir.File("f"), want);
    const std::shared_ptr<const FileBuffer> got = ReadFileBuffer(dir.File("f"));
    ASSERT_EQ(got->Bytes().size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got->Bytes().begin()));
    EXPECT_EQ(FileBuffer::BytesInUse() - before, (c.Size + 4095) / 4096 * 4096);
  }
  EXPECT_EQ(FileBuffer::BytesInUse(), before);
  EXPECT_THROW(ReadFileBuffer(dir.File("missing")), EInOutError);
}

TEST(Files, ReplaceKeepsLinksOwnerAndGroup) {
  TempDir dir;
  const std::string target = dir.File("level.tr2"), soft = dir.File("soft.tr2"), hard = dir.File("hard.tr2");
  WriteBytes(target, {1, 2, 3});
  ASSERT_EQ(::symlink(target.c_str(), soft.c_str()), 0);
  ::chmod(target.c_str(), 0640);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 1234, 2345), 0);
  }

  Replace(soft, {4, 5});
  struct stat st;
  ASSERT_EQ(::lstat(soft.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{4, 5}));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
  }

  ASSERT_EQ(::link(target.c_str(), hard.c_str()), 0);
  Replace(target, {6, 7, 8, 9});
  EXPECT_EQ(ReadBytes(hard), (std::vector<uint8_t>{6, 7, 8, 9}));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);

  // A write that fails part-way puts the old bytes back in every link, and
  // so does one whose backup cannot be written (the first write and flush).
  for (auto [op, skip] : {std::pair{FileOp::Write, 1}, {FileOp::Truncate, 0}, {FileOp::Sync, 1}, {FileOp::Write, 0}, {FileOp::Sync, 0}}) {
    InjectFileFault(op, ENOSPC, skip);
    EXPECT_THROW(Replace(hard, {0, 0, 0, 0, 0, 0}), EInOutError);
    ClearFileFaults();
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{6, 7, 8, 9}));
  }
  EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"hard.tr2", "level.tr2", "soft.tr2"}));
}

// Where the file itself may not be written, its folder's permission to
// rename does not let a save replace it.
TEST(Files, ReplaceRefusesAFileThatCannotBeWritten) {
  TempDir dir;
  const std::string path = dir.File("level.tr2");
  WriteBytes(path, {1, 2, 3});
  InjectFileFault(FileOp::Open, EACCES);
  try {
    Replace(path, {9});
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "File access denied (" + path + ")");
  }
  ClearFileFaults();
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
}

// Anything but a regular file is refused at once, by reads and by saves,
// before a byte is written: a FIFO never hangs the reader, a device node or
// a folder is never replaced by a regular file.
TEST(Files, OnlyRegularFilesAreReadOrReplaced) {
  TempDir dir;
  const std::string fifo = dir.File("fifo"), device = dir.File("null"), folder = dir.File("folder");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  for (const std::string& path : {fifo, device, folder}) {
    if (path == device && !haveDevice) continue;
    SCOPED_TRACE(path);
    struct stat before;
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    for (auto read : {+[](const std::string& p) { ReadFileBytes(p); }, +[](const std::string& p) { OpenReadWrite(p); }}) {
      try {
        read(path);
        ADD_FAILURE() << "read";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, kNotRegularFile);
        EXPECT_EQ(std::string(e.what()), "Not a regular file: a folder, device or pipe (" + path + ")");
      }
    }
    try {
      Replace(path, {1, 2});
      ADD_FAILURE() << "replaced";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, kNotRegularFile);
    }
    struct stat after;
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  // A link to a device is refused as the device is.
  if (haveDevice) {
    ASSERT_EQ(::symlink(device.c_str(), dir.File("to-null").c_str()), 0);
    EXPECT_THROW(Replace(dir.File("to-null"), {1}), EInOutError);
  }
}

// A link whose target does not exist yet creates the target: the link stays.
TEST(Files, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("sub/new.tr2", dir.File("link.tr2").c_str()), 0);
  Replace(dir.File("link.tr2"), {7, 8});
  struct stat st;
  ASSERT_EQ(::lstat(dir.File("link.tr2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(dir.File("sub/new.tr2")), (std::vector<uint8_t>{7, 8}));
}

// A file over 2 GiB is told as such, not as "File access denied".
TEST(Files, TooLargeIsSaid) {
  TempDir dir;
  const std::string path = dir.File("big.phd");
  WriteBytes(path, {});
  ASSERT_EQ(::truncate(path.c_str(), off_t{3} << 30), 0);  // sparse: no disk used
  try {
    ReadFileBytes(path);
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "File too large: over 2 GiB (" + path + ")");
  }
}

// The user's cache folder, pointed into a test's own folder while it lives.
class CacheFolderIn {
public:
  explicit CacheFolderIn(const std::string& folder) {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) previous_ = old;
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  }
  ~CacheFolderIn() {
    if (previous_) ::setenv("XDG_CACHE_HOME", previous_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
  }

private:
  std::optional<std::string> previous_;
};

// Writes 3000 bytes of 2, then 3000 of 3, over path in a child process
// that is killed as a kill would end it at the (writes + 1)-th write; the
// child's exit status (137 for the kill).
int KilledWhileReplacing(const std::string& path, int writes, const std::string& workingFolder = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) std::_Exit(1);
    InjectFileFault(FileOp::Write, kKillProcess, writes);
    const std::vector<uint8_t> a(3000, 2), b(3000, 3);
    std::span<const uint8_t> pieces[] = {a, b};
    ReplaceFileContents(path, pieces);
    std::_Exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A save written in place (a hard-linked level) that is killed part-way
// leaves a flushed backup of the old content beside the level, which the
// next open finds; a save that finishes leaves none.
TEST(Files, KilledInPlaceWriteLeavesABackup) {
  TempDir dir;
  const std::string level = dir.File("hk1.tr2"), other = dir.File("hk2.tr2");
  const std::vector<uint8_t> old(5000, 1);
  WriteBytes(level, old);
  ASSERT_EQ(::link(level.c_str(), other.c_str()), 0);
  EXPECT_TRUE(InterruptedSaveBackups(level).empty());

  // The backup's write goes through; the level's second piece is where
  // the process dies, after its first piece went over the old bytes.
  ASSERT_EQ(KilledWhileReplacing(level, 2), 137);
  EXPECT_NE(ReadBytes(other), old) << "torn, as a kill leaves it";
  const std::vector<std::string> backups = InterruptedSaveBackups(level);
  ASSERT_EQ(backups, std::vector<std::string>{level + ".halvesk-backup"});
  EXPECT_EQ(ReadBytes(backups[0]), old);

  // The next save keeps that backup (it is the user's to deal with) and
  // leaves no new one.
  Replace(level, {4, 4});
  EXPECT_EQ(ReadBytes(other), (std::vector<uint8_t>{4, 4}));
  EXPECT_EQ(InterruptedSaveBackups(level), backups);
  EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"hk1.tr2", "hk1.tr2.halvesk-backup", "hk2.tr2"}));
}

// A level in a folder that takes no new file is written in place, its
// backup in the cache folder while the write lasts.
TEST(Files, FolderThatTakesNoFileIsWrittenInPlace) {
  TempDir dir, cache;
  CacheFolderIn inCache(cache.Path());
  const std::string path = dir.File("level.tr2");
  WriteBytes(path, {1, 2, 3});
  ::chmod(path.c_str(), 0640);
  struct stat before;
  ::stat(path.c_str(), &before);
  for (int err : {EACCES, EROFS}) {
    InjectFileFault(FileOp::Create, err);
    std::vector<uint8_t> bytes = {9, 8, static_cast<uint8_t>(err)};
    std::span<const uint8_t> pieces[] = {bytes};
    EXPECT_EQ(ReplaceFileContents(path, pieces), WriteWay::InPlaceBackupInCache);
    ClearFileFaults();
    EXPECT_EQ(ReadBytes(path), bytes);
  }
  struct stat after;
  ::stat(path.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"level.tr2"});
  EXPECT_EQ(ListFolder(cache.Path() + "/halvesk/backups"), std::vector<std::string>{"identity"});
  EXPECT_EQ(ListFolder(cache.Path() + "/halvesk/backups/identity"), std::vector<std::string>{});

  // A folder that refuses for another reason (full) is an error, not a
  // write in place.
  InjectFileFault(FileOp::Create, ENOSPC);
  EXPECT_THROW(Replace(path, {0}), EInOutError);
  ClearFileFaults();
}

// A save removes the temporaries that killed saves left in its folder, and
// only those provably ours and abandoned: our exact name, older than the
// process, no other link, and locked by no process (a save still flushing
// holds its lock). A user's own files of similar names stay.
TEST(Files, SaveRemovesOnlyAbandonedTemporariesOfOurs) {
  TempDir dir;
  const std::string path = dir.File("level.tr2");
  WriteBytes(path, {1});
  const char* names[] = {".halvesk-save-AbC123", ".halvesk-save-newone", ".halvesk-save-locked", ".halvesk-save-linked",
                         ".halvesk-backup",      ".halvesk-AbC123",       ".halvesk-save-long-name", "notes.txt"};
  for (const char* name : names) WriteBytes(dir.File(name), {5});
  ASSERT_EQ(::link(dir.File(".halvesk-save-linked").c_str(), dir.File("linked-copy").c_str()), 0);
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* name : names)
    if (std::string(name) != ".halvesk-save-newone") ::utimensat(AT_FDCWD, dir.File(name).c_str(), past, 0);
  // Another save, still flushing its temporary, holds the lock on it.
  const int live = ::open(dir.File(".halvesk-save-locked").c_str(), O_RDWR);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  Replace(path, {2});
  ::close(live);
  EXPECT_EQ(ListFolder(dir.Path()),
            (std::vector<std::string>{".halvesk-AbC123", ".halvesk-backup", ".halvesk-save-linked", ".halvesk-save-locked",
                                      ".halvesk-save-long-name", ".halvesk-save-newone", "level.tr2", "linked-copy", "notes.txt"}));
}

// A hard-linked level whose folder takes no new file is still written in
// place, its backup in the cache folder; a cache folder that cannot be made
// is named in the error, and the level is left as it was.
TEST(Files, HardLinkedLevelInAFolderThatTakesNoFile) {
  TempDir dir, cache;
  const std::string level = dir.File("a.tr2"), other = dir.File("b.tr2");
  WriteBytes(level, {1, 2, 3});
  ASSERT_EQ(::link(level.c_str(), other.c_str()), 0);
  {
    CacheFolderIn inCache(cache.Path());
    InjectFileFault(FileOp::Create, EACCES);
    EXPECT_EQ(Replace(level, {7, 7}), WriteWay::InPlace);
    ClearFileFaults();
    EXPECT_EQ(ReadBytes(other), (std::vector<uint8_t>{7, 7}));
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.tr2", "b.tr2"}));
  }
  // The cache folder lies under a regular file: it cannot be made.
  WriteBytes(dir.File("not-a-folder"), {0});
  CacheFolderIn inCache(dir.File("not-a-folder"));
  InjectFileFault(FileOp::Create, EACCES);
  try {
    Replace(level, {8});
    ADD_FAILURE() << "written";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(dir.File("not-a-folder") + "/halvesk/backups"), std::string::npos) << e.what();
  }
  ClearFileFaults();
  EXPECT_EQ(ReadBytes(level), (std::vector<uint8_t>{7, 7}));
}

// A kill while the backup itself is written leaves no backup under its
// name (never an empty one announced as the old content) and the level
// untouched; a kill during the level's write leaves a backup that every
// hard link of the level finds.
TEST(Files, BackupsAreWholeAndFoundThroughEveryLink) {
  TempDir dir, cache;
  CacheFolderIn inCache(cache.Path());
  CreateFolders(dir.File("elsewhere"));
  const std::string level = dir.File("l.tr2"), other = dir.File("elsewhere/other.tr2");
  const std::vector<uint8_t> old(5000, 1);
  WriteBytes(level, old);
  ASSERT_EQ(::link(level.c_str(), other.c_str()), 0);
  for (const int killAt : {0, 1}) {
    SCOPED_TRACE(killAt);
    ASSERT_EQ(KilledWhileReplacing(level, killAt), 137);
    if (killAt == 0) {
      EXPECT_TRUE(InterruptedSaveBackups(level).empty());
      EXPECT_EQ(ReadBytes(level), old);
    } else {
      const std::vector<std::string> backups = InterruptedSaveBackups(other);
      ASSERT_EQ(backups, std::vector<std::string>{level + ".halvesk-backup"});
      EXPECT_EQ(ReadBytes(backups[0]), old);
    }
  }
}

// A save named by a path relative to its folder notes its backup by whole
// paths: the level's other link finds it from anywhere, and an unrelated
// backup of the same name in another folder is not taken for it. A note
// whose level is another file now (a reused inode) is not believed.
TEST(Files, BackupNotesNameWholePaths) {
  TempDir dir, cache, elsewhere;
  CacheFolderIn inCache(cache.Path());
  const std::string level = dir.File("a.phd"), other = elsewhere.File("b.phd");
  const std::vector<uint8_t> old(5000, 1);
  WriteBytes(level, old);
  ASSERT_EQ(::link(level.c_str(), other.c_str()), 0);
  WriteBytes(elsewhere.File("a.phd.halvesk-backup"), {9, 9});  // unrelated
  ASSERT_EQ(KilledWhileReplacing("a.phd", 1, dir.Path()), 137);
  EXPECT_EQ(InterruptedSaveBackups(other), std::vector<std::string>{level + ".halvesk-backup"});
  const pid_t child = ::fork();
  if (child == 0) {
    // From the folder that holds the unrelated backup, through the other link.
    if (::chdir(elsewhere.Path().c_str()) != 0) std::_Exit(1);
    std::_Exit(InterruptedSaveBackups("b.phd") == std::vector<std::string>{level + ".halvesk-backup"} ? 0 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The level removed and another file in its place under the other name:
  // the note speaks of a file that is gone.
  RemoveFile(level);
  RemoveFile(other);
  WriteBytes(other, {5});
  EXPECT_TRUE(InterruptedSaveBackups(other).empty());
}

// The exit status of a child process that runs write and is killed at
// its (skip + 1)-th rename, as a kill would end it.
template <class Write>
int ExitOfRunKilledAtRename(int skip, Write&& write) {
  const pid_t child = ::fork();
  if (child == 0) {
    InjectFileFault(FileOp::Rename, kKillProcess, skip);
    write();
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WEXITSTATUS(status);
}

// Several files written together, the process killed between two of them
// being put in place: a journal names the files with their previous bytes,
// the next run finds it through any of them, tells which got the new bytes,
// and puts the previous ones back (or forgets the write), leaving nothing
// behind. A write that finishes, or fails and is undone, leaves no journal.
TEST(Files, AWriteOfSeveralFilesKilledMidwayCanBePutBack) {
  TempDir dir, cache;
  CacheFolderIn inCache(cache.Path());
  const std::vector<std::string> paths = {dir.File("a.tr2"), dir.File("b.tr2"), dir.File("c.tr2")};
  std::vector<std::vector<uint8_t>> previous;
  for (size_t i = 0; i < paths.size(); ++i) {
    previous.push_back(std::vector<uint8_t>(4000 + i, static_cast<uint8_t>(i + 1)));
    WriteBytes(paths[i], previous[i]);
  }
  const std::vector<uint8_t> fresh(3000, 9);
  auto write = [&] {
    std::vector<NewContents> files;
    for (const std::string& p : paths) files.push_back({p, {std::span<const uint8_t>(fresh)}, {}});
    ReplaceFilesTogether(files, previous);
  };
  for (const bool putBack : {true, false}) {
    SCOPED_TRACE(putBack);
    for (size_t i = 0; i < paths.size(); ++i) WriteBytes(paths[i], previous[i]);
    // The previous bytes (3) and the journal are written, the first file
    // put in place; the second file's rename is where the process dies.
    ASSERT_EQ(ExitOfRunKilledAtRename(5, write), 137);  // as a kill ends it
    EXPECT_EQ(ReadBytes(paths[0]), fresh);
    EXPECT_EQ(ReadBytes(paths[1]), previous[1]);
    const std::vector<InterruptedWrite> left = InterruptedWrites(paths[2]);
    ASSERT_EQ(left.size(), 1u);
    {
      // While a run holds a journal's lock, its write is under way, not cut short.
      const std::optional<FileHandle> live = TryLockFile(left[0].Journal + ".lock");
      ASSERT_TRUE(live);
      EXPECT_TRUE(InterruptedWrites().empty());
    }
    ASSERT_EQ(left[0].Files.size(), 3u);
    EXPECT_EQ(left[0].StateOf(left[0].Files[0]), InterruptedWrite::State::Placed);
    EXPECT_EQ(left[0].StateOf(left[0].Files[1]), InterruptedWrite::State::NotPlaced);
    EXPECT_EQ(InterruptedWrites(dir.File("other.tr2")).size(), 0u);
    if (putBack) {
      EXPECT_EQ(PutBackInterruptedWrite(left[0]), std::vector<std::string>{paths[0]});
      for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(ReadBytes(paths[i]), previous[i]);
    } else {
      ForgetInterruptedWrite(left[0]);
      EXPECT_EQ(ReadBytes(paths[0]), fresh);
    }
    EXPECT_TRUE(InterruptedWrites().empty());
    // No temporary, no copy of the previous bytes is left.
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.tr2", "b.tr2", "c.tr2"}));
    EXPECT_TRUE(ListFolder(cache.Path() + "/halvesk/journal").empty());
  }

  write();
  EXPECT_TRUE(InterruptedWrites().empty());
  for (const std::string& p : paths) EXPECT_EQ(ReadBytes(p), fresh);
  for (size_t i = 0; i < paths.size(); ++i) WriteBytes(paths[i], previous[i]);
  InjectFileFault(FileOp::Rename, EIO, 5);
  EXPECT_THROW(write(), EInOutError);
  ClearFileFaults();
  EXPECT_TRUE(InterruptedWrites().empty());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(ReadBytes(paths[i]), previous[i]);
}

// A file appended to in such a write (a sound bank taking a sample) keeps
// its bytes and gets the new ones after them; every way the write fails
// cuts it back to its length, and a kill between the files leaves a journal
// that cuts it back without a copy of its bytes.
TEST(Files, AFileAppendedToInAWriteOfSeveralIsCutBackOnFailure) {
  TempDir dir, cache;
  CacheFolderIn inCache(cache.Path());
  const std::string bank = dir.File("MAIN.SFX"), level = dir.File("a.tr2");
  const std::vector<uint8_t> oldBank(5000, 1), oldLevel(3000, 2), sample(700, 3), fresh(3100, 4);
  std::vector<uint8_t> grown = oldBank;
  grown.insert(grown.end(), sample.begin(), sample.end());
  auto reset = [&] {
    WriteBytes(bank, oldBank);
    WriteBytes(level, oldLevel);
  };
  auto write = [&](uint64_t after = 5000) {
    const std::vector<NewContents> files = {{bank, {std::span<const uint8_t>(sample)}, after}, {level, {std::span<const uint8_t>(fresh)}, {}}};
    const std::vector<std::vector<uint8_t>> previous = {{}, oldLevel};
    return ReplaceFilesTogether(files, previous);
  };

  reset();
  EXPECT_EQ(write()[0], WriteWay::InPlace);
  EXPECT_EQ(ReadBytes(bank), grown);
  EXPECT_EQ(ReadBytes(level), fresh);
  EXPECT_TRUE(InterruptedWrites().empty());

  // Each failure leaves both files as they were.
  const struct {
    const char* name;
    FileOp op;
    int skip;
    uint64_t after;
    int code;
  } failures[] = {
      {"the bank's new bytes", FileOp::Write, 0, 5000, EIO},
      {"the bank's flush", FileOp::Sync, 0, 5000, EIO},
      {"the level's rename, after the bank grew", FileOp::Rename, 2, 5000, EIO},
      {"a bank another program changed", FileOp::Open, 99, 4999, 0},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    reset();
    InjectFileFault(f.op, f.code ? f.code : EIO, f.skip);
    try {
      write(f.after);
      ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
      if (!f.code) EXPECT_EQ(e.ErrorCode, kChangedSince);
      else EXPECT_NE(std::string(e.what()).find("no file was changed"), std::string::npos) << e.what();
    }
    ClearFileFaults();
    EXPECT_EQ(ReadBytes(bank), oldBank);
    EXPECT_EQ(ReadBytes(level), oldLevel);
    EXPECT_TRUE(InterruptedWrites().empty());
  }

  reset();
  // The level's previous bytes and the journal are written, the bank
  // grown; the level's rename is where the process dies.
  ASSERT_EQ(ExitOfRunKilledAtRename(2, [&] { write(); }), 137);
  EXPECT_EQ(ReadBytes(bank), grown);
  const std::vector<InterruptedWrite> left = InterruptedWrites(bank);
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(left[0].Files.size(), 2u);
  EXPECT_EQ(left[0].StateOf(left[0].Files[0]), InterruptedWrite::State::Placed);
  EXPECT_EQ(left[0].StateOf(left[0].Files[1]), InterruptedWrite::State::NotPlaced);
  EXPECT_EQ(PutBackInterruptedWrite(left[0]), std::vector<std::string>{WholePathOf(bank)});
  EXPECT_EQ(ReadBytes(bank), oldBank);
  EXPECT_EQ(ReadBytes(level), oldLevel);
  EXPECT_TRUE(InterruptedWrites().empty());
  EXPECT_TRUE(ListFolder(cache.Path() + "/halvesk/journal").empty());
}

}  // namespace
