/*
 * Checks the table that indexing a sound bank yields: for images laid end to end, slot k tells
 * where image k starts, where it ends and how long it is. Bank builds synthetic banks from chunk
 * sizes, and ExpectSlots compares a table with the expected slots. Byte buffers go through
 * IndexSfxImage and files through IndexSfxFile, which fills an index the caller keeps, so several
 * tests call it again on the same index to see what a second read replaces and a refused one
 * leaves alone.
 */
#include "sound/sfx_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "level/level_io.h"
#include "level/zfile.h"
#include "platform/errors.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "support/read_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// A bank of images whose chunk sizes are given, filled with a pattern.
std::vector<uint8_t> Bank(const std::vector<int32_t>& sizes) {
  std::vector<uint8_t> out;
  for (int32_t s : sizes) {
    // The size is little-endian and counts what follows the 8-byte header, so an image takes s + 8
    // bytes: 36 gives 44.
    const uint8_t header[8] = {'R', 'I', 'F', 'F', uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(uint32_t(s) >> 24)};
    out.insert(out.end(), header, header + 8);
    // IndexSfxFile takes a bank only if its first image says WAVE here; a size under 4 leaves no
    // room for the tag, and a negative one writes the header alone.
    for (int32_t i = 0; i < s; ++i) out.push_back(i < 4 && s >= 4 ? static_cast<uint8_t>("WAVE"[i]) : static_cast<uint8_t>(i));
  }
  return out;
}

// `end` is the image's last byte, not one past it: a chunk of 36 at offset 0 spans 0 to 43, length
// 44, and the next image starts at 44.
struct Slot {
  int32_t start, end, length;
};

// Slots count from 1. The two after the last expected one must read as empty, so a scan that
// records too much fails here as well.
void ExpectSlots(const SfxIndex& index, const std::vector<Slot>& slots) {
  for (int k = 1; k <= static_cast<int>(slots.size()) + 2; ++k) {
    SfxEntry e = index.Slot(k);
    if (static_cast<size_t>(k) <= slots.size()) {
      const Slot& s = slots[static_cast<size_t>(k) - 1];
      EXPECT_EQ(e.Start, s.start) << k;
      EXPECT_EQ(e.End, s.end) << k;
      EXPECT_EQ(e.Length, s.length) << k;
    } else {
      ASSERT_EQ(e.Length, 0) << "slot " << k << " should be empty";
    }
  }
}

TEST(SfxIndex, ScansImagesByTheirChunkSizes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<Slot> slots;
  };
  // 0x7FFFFFF0 + 8 still fits an int32_t, but the end, 44 + 0x7FFFFFF8 - 1, does not, so it is
  // expected clamped to INT32_MAX while the length stays whole.
  std::vector<uint8_t> huge = Bank({36});
  huge.insert(huge.end(), {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F});
  // Four 0xFF bytes read as a signed size of -1.
  std::vector<uint8_t> negative = Bank({36});
  negative.insert(negative.end(), {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
  const Case cases[] = {
      {"two images", Bank({36, 100}), {{0, 43, 44}, {44, 151, 108}}},
      {"one image", Bank({20}), {{0, 27, 28}}},
      {"five bytes", {1, 2, 3, 4, 5}, {}},
      {"seven bytes", {1, 2, 3, 4, 5, 6, 7}, {}},
      {"empty", {}, {}},
      {"a huge chunk size is recorded last", huge, {{0, 43, 44}, {44, INT32_MAX, 0x7FFFFFF0 + 8}}},
      {"a negative chunk size ends the scan", negative, {{0, 43, 44}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects -1, so a scan that finds nothing must still store its 0.
    int16_t count = -1;
    const SfxIndex index = IndexSfxImage(c.bytes, &count);
    EXPECT_EQ(count, static_cast<int16_t>(c.slots.size()));
    ExpectSlots(index, c.slots);
  }
}

// Opening a bank only reads it; a file that is no bank (a level, a text,
// an empty file) is refused, naming it, and the open bank stays.
TEST(SfxIndex, OnlyBanksAreTakenAndNothingIsWritten) {
  TempDir dir;
  const std::string bank = dir.File("main.sfx");
  WriteBytes(bank, Bank({36, 100}));
  ::chmod(bank.c_str(), 0444);
  // With an old modification time, even a write of identical bytes would show in st_mtim below.
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, bank.c_str(), past, 0);
  SfxIndex index;
  EXPECT_EQ(IndexSfxFile(index, bank), 2);
  struct stat st;
  ::stat(bank.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

  const std::string text = "notes about the level\n";
  // The last of these has a well-formed RIFF header and differs in the form type alone, "AVI "
  // instead of "WAVE".
  const std::pair<const char*, std::vector<uint8_t>> others[] = {
      {"level.tr2", LayOutLevel(2).Bytes},
      {"notes.txt", std::vector<uint8_t>(text.begin(), text.end())},
      {"empty.sfx", {}},
      {"riff-not-wave.sfx", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
  };
  for (const auto& [name, bytes] : others) {
    SCOPED_TRACE(name);
    WriteBytes(dir.File(name), bytes);
    try {
      IndexSfxFile(index, dir.File(name));
      ADD_FAILURE() << "taken as a bank";
    } catch (const ENotASoundBank& e) {
      EXPECT_EQ(std::string(e.what()),
                dir.File(name) + " is not a sound bank: it does not begin with a RIFF/WAVE image, as MAIN.SFX does");
    }
    EXPECT_EQ(ReadBytes(dir.File(name)), bytes);
    ExpectSlots(index, {{0, 43, 44}, {44, 151, 108}});
  }
}

// Every image, past the 500 the original player kept (a bank samples were
// appended to), and a new read replaces the whole table.
TEST(SfxIndex, KeepsEveryImageAndReplacesTheWholeTable) {
  TempDir dir;
  // Each image is 4 + 8 = 12 bytes, so image 510 starts at 509 * 12 = 6108.
  WriteBytes(dir.File("big.sfx"), Bank(std::vector<int32_t>(510, 4)));
  SfxIndex index;
  EXPECT_EQ(IndexSfxFile(index, dir.File("big.sfx")), 510);
  EXPECT_EQ(index.Slot(510).Start, 509 * 12);
  EXPECT_EQ(index.Slot(511).Length, 0);

  WriteBytes(dir.File("small.sfx"), Bank({36, 100}));
  // The larger bank had filled slots 3 and 4; they read as empty only if its rows are dropped, not
  // just overwritten from the front.
  EXPECT_EQ(IndexSfxFile(index, dir.File("small.sfx")), 2);
  ExpectSlots(index, {{0, 43, 44}, {44, 151, 108}});

  // A failed open leaves the table as it was.
  EXPECT_THROW(IndexSfxFile(index, dir.File("missing.sfx")), EInOutError);
  ExpectSlots(index, {{0, 43, 44}, {44, 151, 108}});
}

TEST(SfxIndex, ContainerBankIsIndexedInflated) {
  TempDir dir;
  std::vector<uint8_t> bank = Bank({36, 100});
  std::vector<uint8_t> stream = CompressBuffer(bank);
  auto header = ZlibContainerHeader(int32_t(stream.size()), int32_t(bank.size()));
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), stream.begin(), stream.end());
  WriteBytes(dir.File("main.sfx"), file);
  SfxIndex index;
  EXPECT_EQ(IndexSfxFile(index, dir.File("main.sfx")), 2);
  // Offsets count in the inflated bytes, so they equal those of the plain bank, while the file on
  // disk stays packed.
  ExpectSlots(index, {{0, 43, 44}, {44, 151, 108}});
  EXPECT_EQ(ReadBytes(dir.File("main.sfx")), file);
}

// A bank made of the samples of a real TR1 level indexes every image where it lies.
TEST(SfxIndex, RealSamplesConcatenated) {
  std::string path = RealLevel("tr1-test1.phd");
  if (path.empty()) GTEST_SKIP() << "no real levels";
  TempDir dir;
  WriteBytes(dir.File("level.phd"), ReadBytes(path));
  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, dir.File("level.phd")), 1);
  // The level's samples are whole RIFF images back to back, which is already a bank's layout.
  WriteBytes(dir.File("main.sfx"), Bytes(level.Samples.begin(), level.Samples.end()));
  SfxIndex index;
  ASSERT_EQ(IndexSfxFile(index, dir.File("main.sfx")), static_cast<int16_t>(level.NumSampleIndices));
  for (uint32_t i = 0; i < level.NumSampleIndices; ++i) {
    // Sample indices are byte offsets into the samples, one per image in file order, so index i
    // must equal the start of slot i + 1.
    EXPECT_EQ(index.Slot(static_cast<int>(i) + 1).Start, static_cast<int32_t>(level.SampleIndices[i])) << i;
    EXPECT_EQ(std::string(level.Samples.begin() + level.SampleIndices[i], level.Samples.begin() + level.SampleIndices[i] + 4), "RIFF");
  }
}

}  // namespace
