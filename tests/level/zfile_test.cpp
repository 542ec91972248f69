#include "level/zfile.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

std::vector<uint8_t> Container(const std::vector<uint8_t>& data, int32_t u) {
  std::vector<uint8_t> stream = CompressBuffer(data);
  auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()), u);
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 300);
  return v;
}

std::vector<uint8_t> OpenAndRead(const std::string& path, bool* compressed = nullptr) {
  TZfile f;
  ZAssign(f, path);
  ZReset(f, 1);
  std::vector<uint8_t> data(static_cast<size_t>(ZFileSize(f)));
  ZBlockRead(f, data.data(), ZFileSize(f));
  if (compressed) *compressed = f.Compressed;
  ZClose(f, true);
  return data;
}

TEST(ZFile, BufferOperations) {
  TempDir dir;
  std::string path = dir.File("f");
  WriteBytes(path, {1, 2, 3, 4, 5, 6});
  TZfile f;
  ZAssign(f, path);
  ZReset(f, 1);
  EXPECT_EQ(f.Size, 6);
  EXPECT_EQ(f.Capacity, 6);

  ZSeek(f, 4);
  uint8_t dest[4] = {9, 9, 9, 9};
  ZBlockRead(f, dest, 4);  // two bytes left
  EXPECT_EQ(std::vector<uint8_t>(dest, dest + 4), (std::vector<uint8_t>{5, 6, 9, 9}));
  EXPECT_EQ(f.Position, 6);

  ZSeek(f, 100);
  EXPECT_EQ(f.Position, 6);
  uint8_t more[2] = {7, 8};
  ZBlockWrite(f, more, 2);  // appends
  ZBlockWrite(f, more, 0);
  ZBlockWrite(f, more, -3);
  EXPECT_EQ(f.Size, 8);
  ZSeek(f, -5);
  EXPECT_EQ(f.Position, 0);
  ZBlockWrite(f, more, 1);  // inside: Size stays
  EXPECT_EQ(f.Size, 8);
  ZClose(f, true);
  EXPECT_EQ(f.Size, 0);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{7, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ZFile, RewriteGrowsCapacityInSteps) {
  TempDir dir;
  TZfile f;
  ZAssign(f, dir.File("new"));
  ZRewrite(f, 1);
  EXPECT_EQ(f.Capacity, 262144);
  std::vector<uint8_t> block(262144, 1);
  ZBlockWrite(f, block.data(), 262144);
  EXPECT_EQ(f.Capacity, 262144);
  ZBlockWrite(f, block.data(), 1);
  EXPECT_EQ(f.Capacity, 524289);
  ZClose(f, true);
  EXPECT_EQ(ReadBytes(dir.File("new")).size(), 262145u);
}

TEST(ZFile, EmptyFileStaysEmpty) {
  TempDir dir;
  WriteBytes(dir.File("e"), {});
  EXPECT_TRUE(OpenAndRead(dir.File("e")).empty());
  EXPECT_TRUE(ReadBytes(dir.File("e")).empty());
}

TEST(ZFile, ContainerIsRecognisedOnlyPastTwelveBytes) {
  TempDir dir;
  std::vector<uint8_t> twelve = {'Z', 'L', 'I', 'B', 1, 0, 0, 0, 1, 0, 0, 0};
  WriteBytes(dir.File("12"), twelve);
  bool compressed = true;
  EXPECT_EQ(OpenAndRead(dir.File("12"), &compressed), twelve);
  EXPECT_FALSE(compressed);

  std::vector<uint8_t> thirteen = twelve;
  thirteen.push_back(0x78);
  WriteBytes(dir.File("13"), thirteen);  // taken as a container, and its stream is cut short
  EXPECT_THROW(OpenAndRead(dir.File("13")), EDecompressionError);
  EXPECT_EQ(ReadBytes(dir.File("13")), thirteen);
}

TEST(ZFile, ContainerSizeComesFromTheStreamNotItsHint) {
  std::vector<uint8_t> data = Pattern(100000);
  for (int32_t u : {0, 1, 99999, 100000, 100001, 5000000, INT32_MAX}) {
    SCOPED_TRACE(u);
    TempDir dir;
    std::vector<uint8_t> file = Container(data, u);
    WriteBytes(dir.File("c"), file);
    bool compressed = false;
    EXPECT_EQ(OpenAndRead(dir.File("c"), &compressed), data);
    EXPECT_TRUE(compressed);
    // The rewrite is a fresh level-9 container with the true size.
    EXPECT_EQ(ReadBytes(dir.File("c")), Container(data, 100000));
  }
}

TEST(ZFile, DamagedContainers) {
  std::vector<uint8_t> good = Container(Pattern(5000), 5000);
  std::vector<uint8_t> damaged = good;
  damaged[20] ^= 0xFF;
  std::vector<uint8_t> badCheck = good;
  badCheck.back() ^= 0x01;
  std::vector<uint8_t> shortStream = good;  // C says more than follows
  shortStream.pop_back();
  std::vector<uint8_t> cutStream = good;  // C and the stream both cut
  cutStream.resize(good.size() - 10);
  auto cutHeader = ZlibContainerHeader(static_cast<int32_t>(cutStream.size() - 12), 5000);
  std::copy(cutHeader.begin(), cutHeader.end(), cutStream.begin());

  TempDir dir;
  for (auto& [bytes, decompress] : std::vector<std::pair<std::vector<uint8_t>, bool>>{
           {damaged, true}, {badCheck, true}, {shortStream, false}, {cutStream, true}}) {
    WriteBytes(dir.File("c"), bytes);
    if (decompress) {
      try {
        OpenAndRead(dir.File("c"));
        ADD_FAILURE();
      } catch (const EDecompressionError& e) {
        EXPECT_STREQ(e.what(), "error");
      }
    } else {
      try {
        OpenAndRead(dir.File("c"));
        ADD_FAILURE();
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 100);
      }
    }
    EXPECT_EQ(ReadBytes(dir.File("c")), bytes);
  }
}

TEST(ZFile, CompressBufferMakesStandardStreams) {
  for (size_t n : {size_t(0), size_t(1), size_t(255), size_t(70000)}) {
    std::vector<uint8_t> data = Pattern(n);
    std::vector<uint8_t> stream = CompressBuffer(data);
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0xDA) << "level 9";
    EXPECT_EQ(DecompressBuffer(stream, 0), data);
  }
  // Incompressible data grows past the first estimate and still round-trips.
  std::vector<uint8_t> noise(100000);
  uint32_t x = 12345;
  for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
  EXPECT_EQ(DecompressBuffer(CompressBuffer(noise), 1), noise);
}

}  // namespace
