// The whole-file buffer through which level and sound bank files are read and
// written. Opening reads the whole file into memory (inflating a ZLIB
// container); reads, writes and seeks then work on that image only; closing
// with write-back puts the image back on disk in one go.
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

struct TZfile {
  std::string FileName;
  FileHandle Handle;          // open from ZReset to ZClose; ZRewrite opens nothing
  bool Compressed = false;    // ZReset found a ZLIB container
  // Bytes of the container file after the end of its zlib stream, and how
  // many of them its C counted; a rewrite puts them back where they were.
  std::vector<uint8_t> ContainerTail;
  int32_t TailInStream = 0;
  // The file could be opened for reading only (a read-only medium, another
  // user's file): ZClose then leaves it as it is.
  bool ReadOnly = false;
  std::vector<uint8_t> Data;  // the memory image; Data.size() is Capacity
  // The image once handed to shared ownership (ZShareImage); Data is then empty.
  std::shared_ptr<const std::vector<uint8_t>> Shared;
  int32_t Size = 0;
  int32_t Position = 0;
  int32_t Capacity = 0;
  uint16_t RecSize = 1;
  // Our own bookkeeping for a safe write-back: whether the image may differ
  // from the file on disk, and whether there is a file on disk to compare with.
  bool Modified = false;
  bool FromDisk = false;
};

constexpr int32_t kZGrowth = 0x40000;

// Binds the buffer to a path without opening it.
void ZAssign(TZfile& f, const std::string& name);

// Opens the existing file for reading and writing and loads it whole,
// inflating a container. A file that may be read but not written is opened
// for reading only (ReadOnly). Raises "File not found", "File access
// denied", code 100 for a container whose stream is cut short,
// EDecompressionError for a damaged stream; each names the file.
void ZReset(TZfile& f, uint16_t recSize);

// Starts an empty image of 256 KiB to be written to the bound path. Unlike a
// plain rewrite of a file, the file on disk is not touched until ZClose.
void ZRewrite(TZfile& f, uint16_t recSize);

// Copies up to count records from the image; past the end only what remains
// is copied and the rest of dest keeps its content.
void ZBlockRead(TZfile& f, void* dest, int32_t count);

// Writes count records at Position, growing the image as needed.
void ZBlockWrite(TZfile& f, const void* src, int32_t count);

// Hands a buffer's image, as read, to shared ownership, so that a level's
// blocks can refer to it after the buffer is closed; ZClose still writes it
// back. Only for a buffer that is read: the buffer itself is left empty.
std::shared_ptr<const std::vector<uint8_t>> ZShareImage(TZfile& f);

void ZSeek(TZfile& f, int32_t pos);
int32_t ZFileSize(const TZfile& f);

// Finishes the buffer. With writeBack, the image (or a container of it, if it
// came from one) replaces the file's content; the previous content stays on
// disk until the new one is complete, so a failed write-back loses nothing.
// The file is closed and the image released in every case, also on failure.
void ZClose(TZfile& f, bool writeBack);

// zlib over whole buffers: level 9, 15-bit window, memory level 8, default strategy.
std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> in);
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
// The 12-byte container header for a stream of C bytes holding U data bytes.
std::array<uint8_t, 12> ZlibContainerHeader(int32_t c, int32_t u);

}  // namespace halvesk
