#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
