#include "level/zfile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/bytes.h"

namespace halvesk {
namespace {

constexpr uint8_t kZlibTag[4] = {'Z', 'L', 'I', 'B'};

void PutI32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

size_t RoundUp256(size_t n) { return (n + 255) / 256 * 256; }

}  // namespace

std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> in) { return CompressBuffer(in, 9); }

std::vector<uint8_t> CompressBuffer(std::span<const uint8_t> in, int level) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw ECompressionError("Cannot compress: zlib could not start");
  std::vector<uint8_t> out(RoundUp256(in.size() + in.size() / 10 + 12));
  size_t consumed = 0;
  size_t produced = 0;
  for (;;) {
    // zlib counts in 32 bits; feed it in slices that fit.
    uInt inChunk = static_cast<uInt>(std::min<size_t>(in.size() - consumed, UINT_MAX));
    uInt outChunk = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
    zs.next_in = const_cast<Bytef*>(in.data()) + consumed;
    zs.avail_in = inChunk;
    zs.next_out = out.data() + produced;
    zs.avail_out = outChunk;
    bool last = consumed + inChunk == in.size();
    int rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
    consumed += inChunk - zs.avail_in;
    produced += outChunk - zs.avail_out;
    if (rc < 0 && rc != Z_BUF_ERROR) {
      const std::string why = zs.msg ? zs.msg : zError(rc);
      deflateEnd(&zs);
      throw ECompressionError("Cannot compress (zlib: " + why + ")");
    }
    if (rc == Z_STREAM_END) break;
    if (zs.avail_out == 0) out.resize(out.size() + 256);
  }
  deflateEnd(&zs);
  out.resize(produced);
  return out;
}

namespace {

// One pass of inflate over in. With out, the data goes there, and the pass
// stops (returning false) once out is full; without, the data is only
// counted, through a small scratch buffer. produced receives how many bytes
// came, consumed how many input bytes the stream took.
bool InflatePass(std::span<const uint8_t> in, std::vector<uint8_t>* out, size_t& produced, size_t& consumed) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw EDecompressionError("Cannot inflate: zlib could not start");
  auto fail = [&](const std::string& why) {
    inflateEnd(&zs);
    throw EDecompressionError("The compressed data is damaged (zlib: " + why + ")");
  };
  std::vector<uint8_t> scratch(out ? 0 : 1 << 16);
  produced = consumed = 0;
  for (;;) {
    uInt inChunk = static_cast<uInt>(std::min<size_t>(in.size() - consumed, UINT_MAX));
    uint8_t* dest = out ? out->data() + produced : scratch.data();
    const size_t room = out ? out->size() - produced : scratch.size();
    uInt outChunk = static_cast<uInt>(std::min<size_t>(room, UINT_MAX));
    zs.next_in = const_cast<Bytef*>(in.data()) + consumed;
    zs.avail_in = inChunk;
    zs.next_out = dest;
    zs.avail_out = outChunk;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    consumed += inChunk - zs.avail_in;
    produced += outChunk - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    // Only progress may go on: Z_OK, or Z_BUF_ERROR with the output full.
    // Anything else (a damaged stream, one asking for a preset dictionary)
    // ends here.
    if (rc == Z_NEED_DICT) fail("the stream needs a preset dictionary");
    if (rc == Z_BUF_ERROR && zs.avail_out != 0) fail("the stream is cut short");
    if (rc != Z_OK && rc != Z_BUF_ERROR) fail(zs.msg ? zs.msg : zError(rc));
    if (zs.avail_out == 0) {
      if (produced > kMaxInflatedBytes) {
        inflateEnd(&zs);
        throw EDecompressionError("The compressed data inflates to more than " + std::to_string(kMaxInflatedBytes >> 20) +
                                  " MiB, far beyond any level");
      }
      if (out && produced == out->size()) {
        inflateEnd(&zs);
        return false;
      }
    } else if (consumed == in.size()) {
      fail("the stream is cut short");
    }
  }
  inflateEnd(&zs);
  return true;
}

}  // namespace

std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> in, int32_t expectedSize, size_t* consumedOut) {
  // U comes from the file: it sizes the buffer only as far as a stream of
  // this length plausibly holds (levels and banks inflate a few times over,
  // never near deflate's 1032:1), so a lying U costs nothing. When the data
  // does not fit, a second pass counts it without keeping it, and the third
  // fills a buffer of exactly that size: memory never holds more than the
  // data, however far a stream inflates before the limit stops it.
  const size_t plausible = std::min(in.size() * 16 + 65536, kMaxInflatedBytes);
  const size_t first = expectedSize > 0 ? std::min(static_cast<size_t>(expectedSize), plausible) + 1 : 0;
  size_t produced = 0, consumed = 0;
  std::vector<uint8_t> out(first);
  if (first == 0 || !InflatePass(in, &out, produced, consumed)) {
    std::vector<uint8_t>().swap(out);
    InflatePass(in, nullptr, produced, consumed);
    // One byte of room past the data lets the stream's end be seen.
    out.resize(produced + 1);
    InflatePass(in, &out, produced, consumed);
  }
  out.resize(produced);
  // A buffer sized for a U that promised more than came gives the rest
  // back: an open level keeps this image for as long as it is open.
  if (out.capacity() - produced > produced / 16) out.shrink_to_fit();
  if (consumedOut) *consumedOut = consumed;
  return out;
}

bool IsZlibContainer(std::span<const uint8_t> head, uint64_t fileLength) {
  return fileLength > 12 && head.size() >= 4 && std::memcmp(head.data(), kZlibTag, 4) == 0;
}

bool IsZlibContainer(std::span<const uint8_t> bytes) { return IsZlibContainer(bytes, bytes.size()); }

std::vector<uint8_t> UnpackZlibContainer(std::span<const uint8_t> bytes, size_t* tailStart) {
  if (bytes.size() < 12) throw MakeIoError(kReadBeyondEnd);
  int32_t c = ReadI32LE(bytes.data() + 4);
  int32_t u = ReadI32LE(bytes.data() + 8);
  if (c < 0 || static_cast<uint64_t>(c) > bytes.size() - 12) throw MakeIoError(kReadBeyondEnd);
  size_t consumed = 0;
  std::vector<uint8_t> data = DecompressBuffer(bytes.subspan(12, static_cast<size_t>(c)), u, &consumed);
  if (tailStart) *tailStart = 12 + consumed;
  return data;
}

FileImage ReadWholeFile(const std::string& path) {
  FileImage image;
  image.Data = ReadFileBytes(path);
  if (!IsZlibContainer(image.Data)) return image;
  return UnpackedImage(image.Data, path);
}

FileImage UnpackedImage(std::span<const uint8_t> bytes, const std::string& path) {
  try {
    FileImage image;
    size_t tail = 0;
    image.Data = UnpackZlibContainer(bytes, &tail);
    // Whatever follows the stream (inside C or after it) is kept.
    image.ContainerTail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(tail), bytes.end());
    image.TailInStream = static_cast<int32_t>(12 + static_cast<size_t>(ReadI32LE(bytes.data() + 4)) - tail);
    image.Compressed = true;
    return image;
  } catch (const EInOutError& e) {
    throw WithPath(e, path);
  } catch (const EZlibError& e) {
    throw EDecompressionError(std::string(e.what()) + " in " + path);
  }
}

std::vector<uint8_t> ReadFileImage(const std::string& path) { return ReadWholeFile(path).Data; }

std::vector<uint8_t> ReadFileImageHead(const std::string& path, size_t n, bool* container) {
  const FileHandle file = OpenReadOnly(path);
  const uint64_t length = FileLength(file);
  // A stream's first bytes of data come from its first few hundred bytes;
  // this much covers any stored or dictionary-free deflate block's start.
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(length, std::max<size_t>(n, 1) + 4096)));
  head.resize(ReadUpTo(file, 0, head.data(), head.size()));
  if (container) *container = IsZlibContainer(head, length);
  if (!IsZlibContainer(head, length)) {
    head.resize(std::min(head.size(), n));
    return head;
  }
  std::vector<uint8_t> out(n);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  zs.next_in = head.data() + 12;
  zs.avail_in = static_cast<uInt>(head.size() - 12);
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(n);
  const int rc = inflate(&zs, Z_SYNC_FLUSH);
  out.resize(n - zs.avail_out);
  inflateEnd(&zs);
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) out.clear();
  return out;
}

std::array<uint8_t, 12> ZlibContainerHeader(int32_t c, int32_t u) {
  std::array<uint8_t, 12> header{};
  std::memcpy(header.data(), kZlibTag, 4);
  PutI32(header.data() + 4, c);
  PutI32(header.data() + 8, u);
  return header;
}

}  // namespace halvesk
