#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

TEST(Files, ClearAttributesGivesWriteBack) {
  TempDir dir;
  std::string path = dir.File("ro");
  WriteBytes(path, {1});
  ::chmod(path.c_str(), 0444);
  ClearFileAttributes(path);
  struct stat st;
  ::stat(path.c_str(), &st);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  ClearFileAttributes(dir.File("missing"));  // ignored
}

TEST(Files, ReadTextLinesSplitsCrLfAndLf) {
  TempDir dir;
  std::string text = "one\r\ntwo\nthree\r\n\nlast";
  WriteBytes(dir.File("t"), std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(ReadTextLines(dir.File("t")), (std::vector<std::string>{"one", "two", "three", "", "last"}));
}

void Replace(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::span<const uint8_t> pieces[] = {bytes};
  ReplaceFileContents(path, pieces);
}

// A save writes the file the user means: through a symbolic link to its
// target, to every hard link of it, keeping owner, group and mode.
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

  // A write that fails part-way puts the old bytes back in every link.
  for (FileOp op : {FileOp::Write, FileOp::Truncate, FileOp::Sync}) {
    InjectFileFault(op, ENOSPC);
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

}  // namespace
