#include "level/zfile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>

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

// A file's data as the editor reads every level and bank: whole, a
// container inflated, the file itself only read.
std::vector<uint8_t> OpenAndRead(const std::string& path, bool* compressed = nullptr) {
  FileImage image = ReadWholeFile(path);
  if (compressed) *compressed = image.Compressed;
  return std::move(image.Data);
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
    EXPECT_EQ(ReadBytes(dir.File("c")), file) << "reading writes nothing";
  }
}

// A zlib stream that needs a preset dictionary to inflate.
std::vector<uint8_t> StreamWithDictionary(const std::vector<uint8_t>& data) {
  z_stream zs{};
  deflateInit(&zs, 9);
  const Bytef dict[] = "dictionary";
  deflateSetDictionary(&zs, dict, sizeof(dict));
  std::vector<uint8_t> out(data.size() + 1024);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::vector<uint8_t> WithHeader(const std::vector<uint8_t>& stream, int32_t c, int32_t u) {
  auto header = ZlibContainerHeader(c, u);
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

// Every damaged container is refused with what failed and where, and the
// file keeps its bytes.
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
  const std::vector<uint8_t> dictStream = StreamWithDictionary(Pattern(3000));
  const std::vector<uint8_t> needsDictionary = WithHeader(dictStream, static_cast<int32_t>(dictStream.size()), 3000);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string expected;  // the message, before " in PATH"
  };
  const Case cases[] = {
      {"damaged data", damaged, "The compressed data is damaged (zlib: "},
      {"bad check value", badCheck, "The compressed data is damaged (zlib: incorrect data check)"},
      {"C past the file", shortStream, "Read beyond end of file"},
      {"stream cut short", cutStream, "The compressed data is damaged (zlib: the stream is cut short)"},
      // Used to loop forever: the dictionary request was taken for progress.
      {"preset dictionary", needsDictionary, "The compressed data is damaged (zlib: the stream needs a preset dictionary)"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("c"), c.bytes);
    try {
      OpenAndRead(dir.File("c"));
      ADD_FAILURE();
    } catch (const Exception& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.substr(0, c.expected.size()), c.expected);
      EXPECT_NE(message.find(dir.File("c")), std::string::npos) << message;
    }
    EXPECT_EQ(ReadBytes(dir.File("c")), c.bytes);
  }
}

TEST(ZFile, ShortContainerHeaderIsReadBeyondEnd) {
  for (size_t n : {0, 4, 11}) {
    std::vector<uint8_t> bytes = {'Z', 'L', 'I', 'B', 9, 0, 0, 0, 9, 0, 0};
    bytes.resize(n);
    try {
      UnpackZlibContainer(bytes);
      ADD_FAILURE() << n;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 100);
    }
  }
}

// Bytes after the stream, counted by C or after it, are kept apart from the
// data, as many as C counted, so that a save puts them back where they were.
TEST(ZFile, WhatFollowsTheStreamIsKept) {
  const std::vector<uint8_t> data = Pattern(4000);
  const std::vector<uint8_t> stream = CompressBuffer(data);
  const std::vector<uint8_t> tail = {'t', 'a', 'i', 'l', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  std::vector<uint8_t> after = WithHeader(stream, static_cast<int32_t>(stream.size()), 4000);
  after.insert(after.end(), tail.begin(), tail.end());
  std::vector<uint8_t> inside = WithHeader(stream, static_cast<int32_t>(stream.size() + 5), 4000);
  inside.insert(inside.end(), tail.begin(), tail.end());
  TempDir dir;
  for (const auto& [bytes, counted] : {std::pair{after, 0}, std::pair{inside, 5}}) {
    WriteBytes(dir.File("c"), bytes);
    const FileImage image = ReadWholeFile(dir.File("c"));
    EXPECT_EQ(image.Data, data);
    EXPECT_EQ(image.ContainerTail, tail);
    EXPECT_EQ(image.TailInStream, counted);
    EXPECT_EQ(ReadBytes(dir.File("c")), bytes);
  }
}

// A lying U costs nothing, and a stream that inflates past the bound is
// refused with its own message.
TEST(ZFile, InflatedSizeIsBounded) {
  const std::vector<uint8_t> small = Pattern(1000);
  const std::vector<uint8_t> stream = CompressBuffer(small);
  EXPECT_EQ(DecompressBuffer(stream, INT32_MAX), small);

  z_stream zs{};
  deflateInit(&zs, 1);
  std::vector<uint8_t> zeros(1 << 20), bomb(1 << 20);
  size_t produced = 0;
  for (size_t fed = 0; fed <= kMaxInflatedBytes; fed += zeros.size()) {
    zs.next_in = zeros.data();
    zs.avail_in = static_cast<uInt>(zeros.size());
    const bool last = fed + zeros.size() > kMaxInflatedBytes;
    do {
      if (bomb.size() - produced < 65536) bomb.resize(bomb.size() * 2);
      zs.next_out = bomb.data() + produced;
      zs.avail_out = static_cast<uInt>(bomb.size() - produced);
      deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
      produced = zs.total_out;
    } while (zs.avail_in > 0 || (last && zs.avail_out == 0));
  }
  deflateEnd(&zs);
  bomb.resize(produced);
  try {
    DecompressBuffer(bomb, 1000);
    ADD_FAILURE();
  } catch (const EDecompressionError& e) {
    EXPECT_EQ(std::string(e.what()), "The compressed data inflates to more than 256 MiB, far beyond any level");
  }

  // Refusing the bomb takes far less memory than the bound: in a child
  // whose address space has room for the bound once and a little more, it
  // is refused, not run out of memory. (The sanitizers reserve address
  // space of their own, so only the plain build can tell.)
#if !defined(__SANITIZE_ADDRESS__)
  const pid_t child = ::fork();
  if (child == 0) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{128} << 20);
    const struct rlimit r = {limit, limit};
    ::setrlimit(RLIMIT_AS, &r);
    try {
      DecompressBuffer(bomb, 1000);
    } catch (const EDecompressionError&) {
      std::_Exit(0);
    } catch (const std::bad_alloc&) {
      std::_Exit(2);
    }
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "refusing the bomb ran out of memory: " << status;
#endif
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
