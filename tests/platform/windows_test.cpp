// The Windows side of the platform layer, run under wine: file errors and
// their texts, replacing a file, share modes and attributes, a level's round
// trip through the Win32 file calls, and sound output through the same seam
// as on Linux.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "level/level_io.h"
#include "platform/audio_output.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "sound/playback.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "support/read_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

std::wstring W(const std::string& s) { return std::filesystem::u8path(s).wstring(); }

TEST(WindowsFiles, ErrorsNameTheFileWithTheSameTexts) {
  TempDir dir;
  struct Case {
    std::string path;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {dir.File("missing.phd"), kFileNotFound, "File not found (" + dir.File("missing.phd") + ")"},
      {dir.File("no-folder/level.phd"), kPathNotFound, "Path not found (" + dir.File("no-folder/level.phd") + ")"},
      // A folder named as a level is no regular file, not a matter of rights.
      {dir.Path(), kNotRegularFile, "Not a regular file: a folder, device or pipe (" + dir.Path() + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      OpenReadWrite(c.path);
      ADD_FAILURE() << "opened";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

// File times are nanoseconds from 1970 as on POSIX: a file written now has
// a stamp of now (counted from 1601 they would pass 64 bits).
TEST(WindowsFiles, StampsOfTodaysFiles) {
  TempDir dir;
  WriteBytes(dir.File("now.tr2"), {1});
  const std::optional<FileStamp> stamp = StampOf(dir.File("now.tr2"));
  ASSERT_TRUE(stamp);
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_GT(stamp->ModifiedNs, 0);
  EXPECT_LT(std::llabs(stamp->ModifiedNs - now), int64_t{3600} * 1000000000);
}

// A temporary a killed run left under the name this run would choose next
// (its process ID reused) is stepped over, never a failed save.
TEST(WindowsFiles, ReplaceStepsOverAnOldTemporaryOfTheSameName) {
  TempDir dir;
  const std::string path = dir.File("level.tr2");
  WriteBytes(path, {1});
  for (int n = 1; n <= 400; ++n)
    WriteBytes(dir.File(".halvesk-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n) + ".tmp"), {9});
  const std::vector<uint8_t> bytes = {7, 7};
  std::span<const uint8_t> pieces[] = {bytes};
  ReplaceFileContents(path, pieces);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(WindowsFiles, ReplaceWritesAllOrNothing) {
  TempDir dir;
  const std::string path = dir.File("level.tr2");
  const std::vector<uint8_t> a = {1, 2, 3}, b = {4, 5};
  std::span<const uint8_t> pieces[] = {a, b};
  ReplaceFileContents(path, pieces);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

  // A full disk part-way: the old content stays, no temporary file is left.
  InjectFileFault(FileOp::Write, ENOSPC);
  std::span<const uint8_t> other[] = {b};
  try {
    ReplaceFileContents(path, other);
    ADD_FAILURE() << "replaced";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Disk full (" + path + ")");
  }
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"level.tr2"});

  ReplaceFileContents(path, other);
  EXPECT_EQ(ReadBytes(path), b);
  ClearFileFaults();
}

// When ReplaceFileW has already removed the old file (1176) and the rename
// that follows fails too, the temporary file is the only copy of the level:
// it stays, and the error names it and ReplaceFileW's own failure. Other
// failures of both leave the old file and no temporary.
TEST(WindowsFiles, ReplaceNeverDeletesTheOnlyCopy) {
  TempDir dir;
  const std::string path = dir.File("level.tr2");
  WriteBytes(path, {1, 2, 3});
  const std::vector<uint8_t> fresh = {7, 8};
  std::span<const uint8_t> pieces[] = {fresh};

  InjectFileFault(FileOp::Rename, ERROR_UNABLE_TO_REMOVE_REPLACED);
  InjectFileFault(FileOp::Move, ERROR_ACCESS_DENIED);
  EXPECT_THROW(ReplaceFileContents(path, pieces), EInOutError);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"level.tr2"});

  InjectFileFault(FileOp::Rename, ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  InjectFileFault(FileOp::Move, ERROR_ACCESS_DENIED);
  try {
    ReplaceFileContents(path, pieces);
    ADD_FAILURE() << "replaced";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("the level's new content is kept in"), std::string::npos) << e.what();
  }
  ClearFileFaults();
  const std::vector<std::string> left = ListFolder(dir.Path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0], "level.tr2");
  EXPECT_EQ(ReadBytes(dir.File(left[0])), fresh);

  // Attributes that cannot be read are no read-only flag: a new file is made.
  const std::string fresher = dir.File("new.tr2");
  ReplaceFileContents(fresher, pieces);
  EXPECT_EQ(ReadBytes(fresher), fresh);
}

TEST(WindowsFiles, ReadOnlyAttributeAndShareModes) {
  TempDir dir;
  const std::string path = dir.File("level.phd");
  WriteBytes(path, {7, 7, 7});
  ASSERT_TRUE(SetFileAttributesW(W(path).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::vector<uint8_t> bytes = {1};
  std::span<const uint8_t> pieces[] = {bytes};
  EXPECT_THROW(ReplaceFileContents(path, pieces), EInOutError);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{7, 7, 7}));
  ClearFileAttributes(path);
  EXPECT_FALSE(GetFileAttributesW(W(path).c_str()) & FILE_ATTRIBUTE_READONLY);

  // While the level is open for writing, others may read it, not write it.
  FileHandle held = OpenReadWrite(path);
  EXPECT_NO_THROW(OpenReadOnly(path));
  try {
    OpenReadWrite(path);
    ADD_FAILURE() << "opened twice for writing";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, kAccessDenied);
  }
}

// Folders are made by their UTF-8 names, with either separator.
TEST(WindowsFiles, CreateFoldersTakesUtf8Names) {
  TempDir dir;
  const std::string nested = dir.File("caf\xC3\xA9/\xCE\xB1\xCE\xB2");
  CreateFolders(nested);
  CreateFolders(dir.File("caf\xC3\xA9") + "/x/y");
  CreateFolders(nested);
  EXPECT_EQ(GetFileAttributesW(W(nested).c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(W(dir.File("caf\xC3\xA9/x/y")).c_str()) & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(PathInFolder(nested, "x.wav"), nested + "\\x.wav");
  WriteBytes(dir.File("file"), {1});
  EXPECT_THROW(CreateFolders(dir.File("file/sub")), EInOutError);
}

TEST(WindowsFiles, LevelsLoadAndSaveByteForByte) {
  TempDir dir;
  for (int game : {1, 2, 3}) {
    SCOPED_TRACE(game);
    const std::string path = dir.File("level" + std::to_string(game));
    const std::vector<uint8_t> bytes = CueLevelBytes(game);
    WriteBytes(path, bytes);
    TR2_Nivel level;
    ASSERT_EQ(ReadLevelInto(level, path), game);
    EXPECT_EQ(ReadBytes(path), bytes);
    SaveLevel(level, path, *GameOf(game));
    EXPECT_EQ(ReadBytes(path), bytes);
    ASSERT_TRUE(StampOf(path).has_value());
    EXPECT_EQ(StampOf(path)->Size, bytes.size());
  }
  EXPECT_TRUE(FileExists(ExecutableFolder() + "windows_platform_test.exe"));
}

TEST(WindowsSound, ImagesReachTheSeamAndPlaybackReturns) {
  TempDir dir;
  const std::string path = dir.File("level.phd");
  WriteBytes(path, CueLevelBytes(1));
  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, path), 1);
  SfxIndex none;
  std::vector<std::vector<uint8_t>> heard;
  SetWaveSink([&](std::span<const uint8_t> image) { heard.emplace_back(image.begin(), image.end()); });
  EXPECT_TRUE(PlaySoundId({level, 1, path, "", none}, 5));
  EXPECT_TRUE(PlaySoundId({level, 1, path, "", none}, 5, PlayMode::Start));
  SetWaveSink({});
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], WaveImage({1, 2, 3, 4}));

  // The system's own playback, as far as this machine has one: each call
  // returns, and a damaged image is refused before it is handed over.
  const std::vector<uint8_t> wave = WaveImage(std::vector<uint8_t>(2205, 128));
  EXPECT_EQ(PlayWaveImage(wave).Why, "");
  EXPECT_TRUE(QueueWaveImage(wave).Played);
  StopAudio();
  CloseAudioOutput();
  EXPECT_FALSE(AudioBusy());
  EXPECT_NE(CheckWaveImage(std::vector<uint8_t>{'n', 'o', 'p', 'e'}), "");
}

}  // namespace
