// Whole files in memory: level and sound bank files are read whole
// (ReadWholeFile, inflating a ZLIB container) and written whole through the
// platform layer's safe write.
//
// The ZLIB container: "ZLIB", int32 C, int32 U, then one zlib stream of C
// bytes holding the U data bytes (all little-endian).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"

namespace halvesk {

class EZlibError : public Exception {
public:
  using Exception::Exception;
};
// Each carries what failed: zlib's own message, and the file's name once a
// caller that knows it has added it.
class ECompressionError : public EZlibError {
public:
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
public:
  using EZlibError::EZlibError;
};

// No real level or bank comes near this once inflated; a container that
// claims or produces more is refused rather than allowed to take the
// machine's memory.
constexpr size_t kMaxInflatedBytes = size_t{256} << 20;

// zlib over whole buffers: level 9, 15-bit window, memory level 8, default strategy.
std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> in);
// The same at another level (1 fastest to 9 smallest).
std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> in, int level);
// Inflates one zlib stream; expectedSize is only a hint, trusted no further
// than the stream could plausibly hold, and the buffer grows as data comes.
// Refuses (EDecompressionError) a damaged stream with zlib's message, a
// stream that needs a preset dictionary, one cut short, and one that would
// inflate past kMaxInflatedBytes. consumed, when given, receives the number
// of input bytes the stream took.
std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> in, int32_t expectedSize, size_t* consumed = nullptr);

// True when bytes would be taken for a ZLIB container (more than 12 bytes
// beginning with "ZLIB").
bool IsZlibContainer(std::span<const uint8_t> bytes);
// The same test from a file's first four bytes and its length.
bool IsZlibContainer(std::span<const uint8_t> head, uint64_t fileLength);
// The data held by a container; raises code 100 when the header or C runs
// past the bytes. tailStart, when given, receives the offset of the first
// byte after the zlib stream.
std::vector<uint8_t> UnpackZlibContainer(std::span<const uint8_t> bytes, size_t* tailStart = nullptr);
// Reads a file's data without changing the file: its bytes, or the data of
// the container it holds.
std::vector<uint8_t> ReadFileImage(const std::string& path);
// The same with what a container held besides its data: the bytes after
// its zlib stream, and how many of them its C counted, so that a save can
// put them back.
struct FileImage {
  std::vector<uint8_t> Data;
  bool Compressed = false;
  std::vector<uint8_t> ContainerTail;
  int32_t TailInStream = 0;
};
FileImage ReadWholeFile(const std::string& path);
// The first bytes of a file's data (at most n), read and inflated no further
// than they need: a file's version word is checked before the whole file is
// read. Fewer come back when the data is shorter, or when a container's
// stream is damaged before them (the whole read then tells why).
// container, when given, says whether the file is a ZLIB container.
std::vector<uint8_t> ReadFileImageHead(const std::string& path, size_t n, bool* container = nullptr);
// The image of a ZLIB container's bytes (IsZlibContainer), read from path.
FileImage UnpackedImage(std::span<const uint8_t> bytes, const std::string& path);
// The 12-byte container header for a stream of C bytes holding U data bytes.
std::array<uint8_t, 12> ZlibContainerHeader(int32_t c, int32_t u);

}  // namespace halvesk
