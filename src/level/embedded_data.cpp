/*
 * Reads, rewrites and creates the sound data embedded for TRX in a level's trailing bytes: a
 * header and a zlib stream whose payload holds tests, then chunks made of blocks. ReadEmbeddedData
 * checks the header, inflates the stream and has ParsePayload decode the sound records and note
 * where each block lies; a Fault on the way becomes the data's Damage. Writing runs the other way:
 * RebuiltPayload puts new records among the old payload's other blocks, and Wrap compresses the
 * result behind a new header. The payload is shared, because samples and block positions refer to
 * it.
 */
#include "level/embedded_data.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "level/zfile.h"
#include "platform/bytes.h"
#include "platform/errors.h"

namespace halvesk {
namespace {

// Fields are little-endian, so the bytes T, R, X, J (54 52 58 4A) read as 0x4A585254.
constexpr uint32_t kTrxjMagic = 0x4A585254;  // "TRXJ"
constexpr uint32_t kTrxiMagic = 0x49585254;  // "TRXI"
constexpr uint32_t kTrxiFormat = 1;
constexpr uint32_t kSoundChunk = 5;
constexpr uint32_t kSoundBlock = 14;
constexpr uint32_t kNamedSoundBlock = 41;  // 'TRXI': IDs named through the data's symbols
constexpr size_t kHeaderBytes = 20;
// zlib's greatest inflation: no stream of n bytes holds more than about
// 1032 n.
constexpr uint64_t kZlibRatio = 1032;

// A fault in the data, at a place in it, with what was expected there.
struct Fault {
  std::string What;
};

// Reads little-endian fields from a span, every read checked against its end.
class Cursor {
public:
  Cursor(std::span<const uint8_t> bytes, const char* where) : bytes_(bytes), where_(where) {}
  size_t Position() const { return pos_; }
  size_t Left() const { return bytes_.size() - pos_; }

  // Checks and moves nothing. n is 64 bits wide and is compared with what remains, so neither a
  // count times a record size nor a sum with pos_ can wrap: with 2 bytes left, a need of 4 is
  // refused.
  void Need(uint64_t n, const std::string& what) const {
    if (n > Left())
      throw Fault{std::string(where_) + " at byte " + std::to_string(pos_) + ": " + what + " needs " + std::to_string(n) +
                  " bytes, " + std::to_string(Left()) + " remain"};
  }
  // Put together byte by byte in an unsigned type, so the host's byte order does not matter and
  // the sign comes only from the last cast: 2C 01 gives 300, and FF FF gives 65535 as uint16_t but
  // -1 as int16_t.
  template <class T>
  T Take(const char* what) {
    Need(sizeof(T), what);
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(bytes_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    return static_cast<T>(u);
  }
  // A count or length that may not be negative.
  uint32_t Size(bool signedField, const char* what) {
    // The field is 4 bytes either way; callers ask for the sign check only for TRXJ. FF FF FF FF
    // is -1 and a fault there, but 4294967295 for TRXI. The message goes back 4 bytes to where the
    // field began.
    const uint32_t v = Take<uint32_t>(what);
    if (signedField && static_cast<int32_t>(v) < 0)
      throw Fault{std::string(where_) + " at byte " + std::to_string(pos_ - 4) + ": " + what + " is negative (" +
                  std::to_string(static_cast<int32_t>(v)) + ")"};
    return v;
  }
  // Gives a view of the bytes, not a copy, which lasts as long as they do. Need comes first, so
  // the casts lose nothing.
  std::span<const uint8_t> Bytes(uint64_t n, const std::string& what) {
    Need(n, what);
    const auto out = bytes_.subspan(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return out;
  }
  void Skip(uint64_t n, const std::string& what) { Bytes(n, what); }

private:
  std::span<const uint8_t> bytes_;
  const char* where_;
  size_t pos_ = 0;
};

void Put16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutBytes(Bytes& out, std::span<const uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
void Set32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Bits 2 to 5 of the characteristics: 0x000D >> 2 is 3, so 3 samples. 15 is the most they can say.
int SampleCountOf(uint16_t flags) { return (flags >> 2) & 0xF; }

// One sound record at the cursor, in the data's layout.
EmbeddedSound ReadSound(Cursor& in, const EmbeddedData& d, Game game, const std::shared_ptr<const Bytes>& payload) {
  EmbeddedSound s;
  s.Id = in.Take<int16_t>("a sound's ID");
  s.Volume = in.Take<uint16_t>("a sound's volume");
  s.Chance = in.Take<uint16_t>("a sound's chance");
  // Makes a sample whose image lies in the shared payload, with no bank number. s.Id has to be
  // read before this is called, as the message names it.
  auto wave = [&](uint32_t length) {
    const std::span<const uint8_t> image = in.Bytes(length, "sound " + std::to_string(s.Id) + "'s sample");
    return EmbeddedSample{Block(payload, image.data(), image.size()), std::nullopt};
  };
  // TRXI puts pitch and range before the characteristics, in a byte each, and has a sample count
  // of its own instead of the one in Flags. Range is stored in sectors: 8 becomes 8192 units.
  if (d.Format == EmbeddedFormat::TRXI) {
    s.Pitch = in.Take<uint8_t>("a sound's pitch");
    s.Range = in.Take<uint8_t>("a sound's range") * 1024;
    s.Flags = in.Take<uint16_t>("a sound's characteristics");
    const int count = in.Take<uint8_t>("a sound's sample count");
    for (int k = 0; k < count; ++k) {
      const uint8_t kind = in.Take<uint8_t>("a sample's kind");
      if (kind == 0) {
        s.Samples.push_back(wave(in.Take<uint32_t>("a sample's length")));
      } else if (kind == 1) {
        s.Samples.push_back({Block(), in.Take<uint32_t>("a sample's number")});
      } else {
        throw Fault{"sound " + std::to_string(s.Id) + ": a sample of kind " + std::to_string(kind) +
                    " (a sample is of kind 0, a WAV image, or 1, a number of MAIN.SFX)"};
      }
    }
    return s;
  }
  s.Flags = in.Take<uint16_t>("a sound's characteristics");
  if (d.HasRangeAndPitch()) {
    s.Range = in.Take<int32_t>("a sound's range");
    s.Pitch = in.Take<int8_t>("a sound's pitch");
  }
  // With WAV images the count comes from Flags; otherwise exactly one number is read, whatever
  // count Flags holds.
  if (d.CarriesWaves(game)) {
    for (int k = 0; k < SampleCountOf(s.Flags); ++k) s.Samples.push_back(wave(in.Size(true, "a sample's length")));
  } else {
    s.Samples.push_back({Block(), in.Take<uint32_t>("a sound's sample number")});
  }
  return s;
}

// Adds to Sounds, Chunks and NamedSounds, so they must be empty on entry, and d's format and
// version must be set. A Fault leaves d half filled, which both callers deal with. Blocks that are
// not decoded are still noted by type, count, place and length for RebuiltPayload.
void ParsePayload(EmbeddedData& d, Game game, const std::shared_ptr<const Bytes>& payload) {
  Cursor in(*payload, "the embedded data's payload");
  const bool trxi = d.Format == EmbeddedFormat::TRXI;
  // TRXI gives every test a length, so they are walked one by one; TRXJ gives one length for all
  // of them.
  if (trxi) {
    const uint32_t tests = in.Size(false, "the test count");
    for (uint32_t t = 0; t < tests; ++t) {
      in.Skip(8, "a test's type and version");
      in.Skip(in.Size(false, "a test's length"), "a test");
    }
  } else {
    in.Skip(4, "the test count");
    in.Skip(in.Size(true, "the tests' length"), "the tests");
  }
  // Everything before the chunk count; RebuiltPayload copies these bytes as they are.
  d.TestsLength = in.Position();
  const uint32_t chunks = in.Size(!trxi, "the chunk count");
  // Every chunk takes its header at least: a count past that is no count.
  in.Need(uint64_t{chunks} * (trxi ? 16 : 12), std::to_string(chunks) + " chunks");
  for (uint32_t c = 0; c < chunks; ++c) {
    EmbeddedData::ChunkAt chunk;
    chunk.Type = in.Take<uint32_t>("a chunk's type");
    if (trxi) chunk.Version = in.Take<uint32_t>("a chunk's version");
    const uint32_t blocks = in.Size(!trxi, "a chunk's block count");
    const uint32_t bytes = in.Size(!trxi, "a chunk's length");
    const std::span<const uint8_t> body = in.Bytes(bytes, "chunk " + std::to_string(c + 1) + " (type " + std::to_string(chunk.Type) + ")");
    const size_t bodyAt = static_cast<size_t>(body.data() - payload->data());
    // A cursor of the chunk's own keeps a block's length from reaching into the next chunk. A
    // block's From still counts from the payload's start: a body at 40 whose first data begin 12
    // bytes in gives 52.
    Cursor blocksIn(body, "a chunk of the embedded data");
    blocksIn.Need(uint64_t{blocks} * 12, std::to_string(blocks) + " blocks");
    for (uint32_t b = 0; b < blocks; ++b) {
      EmbeddedData::BlockAt block;
      block.Type = blocksIn.Take<uint32_t>("a block's type");
      block.Count = blocksIn.Size(!trxi, "a block's element count");
      const uint32_t length = blocksIn.Size(!trxi, "a block's length");
      const std::span<const uint8_t> data = blocksIn.Bytes(length, "block " + std::to_string(b + 1) + " (type " + std::to_string(block.Type) + ")");
      block.From = bodyAt + static_cast<size_t>(data.data() - body.data());
      block.Length = data.size();
      if (chunk.Type == kSoundChunk && block.Type == kSoundBlock) {
        Cursor records(data, "the embedded sound records");
        // Every record takes 7 bytes at least.
        records.Need(uint64_t{block.Count} * 7, std::to_string(block.Count) + " sound records");
        for (uint32_t r = 0; r < block.Count; ++r) d.Sounds.push_back(ReadSound(records, d, game, payload));
        if (records.Left() != 0)
          throw Fault{"the embedded sound records: " + std::to_string(records.Left()) + " bytes after the last of its " +
                      std::to_string(block.Count) + " records (the block's length says " + std::to_string(length) + ")"};
      } else if (chunk.Type == kSoundChunk && block.Type == kNamedSoundBlock) {
        // These records are counted, not decoded. The bound keeps a count above INT32_MAX from
        // turning negative in the cast.
        d.NamedSounds += static_cast<int>(std::min<uint32_t>(block.Count, INT32_MAX));
      }
      chunk.Blocks.push_back(block);
    }
    if (blocksIn.Left() != 0)
      throw Fault{"chunk " + std::to_string(c + 1) + " (type " + std::to_string(chunk.Type) + "): " + std::to_string(blocksIn.Left()) +
                  " bytes after its last block"};
    d.Chunks.push_back(std::move(chunk));
  }
  if (in.Left() != 0) throw Fault{"the embedded data's payload: " + std::to_string(in.Left()) + " bytes after its last chunk"};
}

// The counterpart of ReadSound, whose field order and widths it must match. The range checks come
// before the narrowing casts, so a value out of range throws instead of being cut short.
void EncodeSound(Bytes& out, const EmbeddedSound& s, const EmbeddedData& d, Game game) {
  auto field = [](int64_t v, int64_t low, int64_t high, const char* what) {
    if (v < low || v > high)
      throw Exception(std::string("the embedded data cannot hold a ") + what + " of " + std::to_string(v) + " (" +
                      std::to_string(low) + " to " + std::to_string(high) + ")");
  };
  Put16(out, static_cast<uint16_t>(s.Id));
  Put16(out, s.Volume);
  Put16(out, s.Chance);
  if (d.Format == EmbeddedFormat::TRXI) {
    field(s.Pitch, 0, 255, "pitch");
    field(s.Range, 0, 255 * 1024, "range");
    // The byte holds sectors: 2048 is written as 2, while 1500 is refused because its remainder
    // would be lost.
    if (s.Range % 1024 != 0) throw Exception("the embedded data holds a range in whole sectors (1024 units)");
    field(static_cast<int64_t>(s.Samples.size()), 0, 255, "sample count");
    out.push_back(static_cast<uint8_t>(s.Pitch));
    out.push_back(static_cast<uint8_t>(s.Range / 1024));
    Put16(out, s.Flags);
    out.push_back(static_cast<uint8_t>(s.Samples.size()));
    for (const EmbeddedSample& sample : s.Samples) {
      if (sample.BankSample) {
        out.push_back(1);
        Put32(out, *sample.BankSample);
      } else {
        out.push_back(0);
        Put32(out, static_cast<uint32_t>(sample.Wave.size()));
        PutBytes(out, {sample.Wave.data(), sample.Wave.size()});
      }
    }
    return;
  }
  Put16(out, s.Flags);
  if (d.HasRangeAndPitch()) {
    field(s.Pitch, -128, 127, "pitch");
    Put32(out, static_cast<uint32_t>(s.Range));
    out.push_back(static_cast<uint8_t>(static_cast<int8_t>(s.Pitch)));
  }
  if (d.CarriesWaves(game)) {
    // ReadSound takes the count from Flags, so a difference here would shift every record after
    // this one.
    if (static_cast<int>(s.Samples.size()) != SampleCountOf(s.Flags))
      throw Exception("sound " + std::to_string(s.Id) + " has " + std::to_string(s.Samples.size()) +
                      " samples, its characteristics say " + std::to_string(SampleCountOf(s.Flags)));
    for (const EmbeddedSample& sample : s.Samples) {
      if (sample.BankSample) throw Exception(d.Name() + " carries WAV images, not numbers of MAIN.SFX");
      Put32(out, static_cast<uint32_t>(sample.Wave.size()));
      PutBytes(out, {sample.Wave.data(), sample.Wave.size()});
    }
  } else {
    if (s.Samples.size() != 1 || !s.Samples[0].BankSample)
      throw Exception(d.Name() + " holds one number of MAIN.SFX for each sound, not WAV images");
    Put32(out, *s.Samples[0].BankSample);
  }
}

// The header and stream of a payload in data's format.
Bytes Wrap(EmbeddedFormat format, uint32_t version, int32_t type, const Bytes& payload) {
  // The fastest level: an edit encodes the data again, WAV images compress
  // little, and the engine inflates any level alike.
  const Bytes stream = CompressBuffer(payload, 1);
  // Both lengths go into 4-byte fields that ReadEmbeddedData takes as signed for TRXJ. The five
  // fields below come to 20 bytes before the stream.
  if (payload.size() > static_cast<size_t>(INT32_MAX) || stream.size() > static_cast<size_t>(INT32_MAX))
    throw Exception("the embedded data would pass 2 GiB");
  Bytes out;
  Put32(out, format == EmbeddedFormat::TRXI ? kTrxiMagic : kTrxjMagic);
  Put32(out, version);
  Put32(out, static_cast<uint32_t>(type));
  Put32(out, static_cast<uint32_t>(payload.size()));
  Put32(out, static_cast<uint32_t>(stream.size()));
  PutBytes(out, stream);
  return out;
}

Bytes SoundRecords(const std::vector<EmbeddedSound>& sounds, const EmbeddedData& d, Game game) {
  Bytes records;
  for (const EmbeddedSound& s : sounds) EncodeSound(records, s, d, game);
  return records;
}

// The three fields take 12 bytes, which is the 12 added to records.size() where a sound chunk's
// length is written.
void PutBlock(Bytes& out, uint32_t type, uint32_t count, std::span<const uint8_t> data) {
  Put32(out, type);
  Put32(out, count);
  Put32(out, static_cast<uint32_t>(data.size()));
  PutBytes(out, data);
}

}  // namespace

std::string EmbeddedData::Name() const {
  return Format == EmbeddedFormat::TRXI ? "TRXI format " + std::to_string(Version) : "TRXJ version " + std::to_string(Version);
}

size_t EmbeddedData::SampleCount() const {
  size_t n = 0;
  for (const EmbeddedSound& s : Sounds) n += s.Samples.size();
  return n;
}

// Damaged data counts as none, so a lookup by sound ID never meets it.
bool HasEmbeddedSounds(const TR2_Nivel& level) { return level.Embedded && !level.Embedded->Damaged(); }

const EmbeddedSound* EmbeddedSoundOf(const TR2_Nivel& level, int16_t id) {
  if (!HasEmbeddedSounds(level) || id < 0) return nullptr;
  const std::vector<EmbeddedSound>& sounds = level.Embedded->Sounds;
  // Searched from the end, so the last of several records with one ID is the one found. The
  // pointer is into level.Embedded and lasts no longer than that data.
  for (auto s = sounds.rbegin(); s != sounds.rend(); ++s)
    if (s->Id == id) return &*s;
  return nullptr;
}

// Null means there is no such data: fewer than 4 bytes, or another magic. Data that is there but
// cannot be read comes back non-null with Damage set, so callers have to ask Damaged().
std::shared_ptr<const EmbeddedData> ReadEmbeddedData(const Block& trailing, Game game) {
  if (trailing.size() < 4) return nullptr;
  const uint32_t magic = ReadU32LE(trailing.data());
  if (magic != kTrxjMagic && magic != kTrxiMagic) return nullptr;
  auto d = std::make_shared<EmbeddedData>();
  d->Format = magic == kTrxiMagic ? EmbeddedFormat::TRXI : EmbeddedFormat::TRXJ;
  try {
    Cursor in({trailing.data(), trailing.size()}, "the embedded data");
    in.Skip(4, "the magic");
    d->Version = in.Take<uint32_t>("the version");
    d->Type = in.Take<int32_t>("the type");
    const bool trxi = d->Format == EmbeddedFormat::TRXI;
    if (trxi ? d->Version != kTrxiFormat : (d->Version < kFirstTrxjVersion || d->Version > kLastTrxjVersion))
      throw Fault{d->Name() + " is not a version Halvesk reads (" +
                  (trxi ? std::string("format 1") : "versions " + std::to_string(kFirstTrxjVersion) + " to " + std::to_string(kLastTrxjVersion)) + ")"};
    const uint32_t inflated = in.Size(!trxi, "the inflated length");
    const uint32_t streamLength = in.Size(!trxi, "the stream's length");
    const std::span<const uint8_t> stream = in.Bytes(streamLength, "its zlib stream");
    // The end of the stream within trailing. What follows it is not part of this data, and the
    // writers carry it over from here.
    d->Length = in.Position();
    // Checked before DecompressBuffer is given the size: a 100-byte stream may claim at most 1032
    // * 100 + 64 = 103264 bytes, and no stream more than kMaxInflatedBytes.
    if (inflated > std::min<uint64_t>(kMaxInflatedBytes, kZlibRatio * streamLength + 64))
      throw Fault{"the embedded data claims " + std::to_string(inflated) + " bytes once inflated, more than its " +
                  std::to_string(streamLength) + "-byte stream can hold"};
    std::shared_ptr<const Bytes> payload;
    try {
      size_t consumed = 0;
      payload = std::make_shared<const Bytes>(DecompressBuffer(stream, static_cast<int32_t>(inflated), &consumed));
    } catch (const EZlibError& e) {
      throw Fault{"its zlib stream does not inflate (" + std::string(e.what()) + ")"};
    }
    if (payload->size() != inflated)
      throw Fault{"its zlib stream inflates to " + std::to_string(payload->size()) + " bytes, its header says " + std::to_string(inflated)};
    d->Payload = payload;
    ParsePayload(*d, game, payload);
  } catch (const Fault& f) {
    // A fault may come after some records were read, so these are thrown away: damaged data shows
    // its reason, but no sounds and no chunks.
    d->Damage = f.What;
    d->Sounds.clear();
    d->Chunks.clear();
    d->NamedSounds = 0;
  }
  return d;
}

namespace {

// d's payload with its sound records replaced by sounds (see
// RewriteEmbeddedData).
Bytes RebuiltPayload(const EmbeddedData& d, const std::vector<EmbeddedSound>& sounds, Game game) {
  if (d.Damaged()) throw Exception("the embedded data is damaged (" + d.Damage + ")");
  if (!d.Payload) throw Exception("the embedded data was read without its payload (a folder's listing) and cannot be rewritten");
  const Bytes& payload = *d.Payload;
  const bool trxi = d.Format == EmbeddedFormat::TRXI;
  const Bytes records = SoundRecords(sounds, d, game);
  Bytes out(payload.begin(), payload.begin() + static_cast<long>(d.TestsLength));
  // Holds a place for the chunk count, filled in at the end, since a chunk may be left out or
  // added on the way.
  const size_t countAt = out.size();
  Put32(out, 0);
  uint32_t chunks = 0;
  bool placed = false;
  for (const EmbeddedData::ChunkAt& chunk : d.Chunks) {
    Bytes body;
    uint32_t blocks = 0;
    for (const EmbeddedData::BlockAt& block : chunk.Blocks) {
      if (chunk.Type == kSoundChunk && block.Type == kSoundBlock) {
        // Every record goes to the first sound block, in order.
        if (placed) continue;
        // From here on further sound blocks are skipped: two blocks of 3 and 2 records become one
        // block with all the new ones.
        placed = true;
        if (sounds.empty()) continue;
        PutBlock(body, kSoundBlock, static_cast<uint32_t>(sounds.size()), records);
      } else {
        // Copied byte for byte, named sound blocks included, so what is not decoded here survives
        // an edit.
        PutBlock(body, block.Type, block.Count, {payload.data() + block.From, block.Length});
      }
      ++blocks;
    }
    // A sound chunk left with no block goes; every other chunk stays.
    if (chunk.Type == kSoundChunk && blocks == 0 && !chunk.Blocks.empty()) continue;
    Put32(out, chunk.Type);
    if (trxi) Put32(out, chunk.Version);
    Put32(out, blocks);
    Put32(out, static_cast<uint32_t>(body.size()));
    PutBytes(out, body);
    ++chunks;
  }
  // There was no sound block to replace, so a chunk is added last with a single block; its length
  // is the records plus the block's 12-byte header. 30 bytes of records give 42.
  if (!placed && !sounds.empty()) {
    Put32(out, kSoundChunk);
    if (trxi) Put32(out, 1);
    Put32(out, 1);
    Put32(out, static_cast<uint32_t>(records.size() + 12));
    PutBlock(out, kSoundBlock, static_cast<uint32_t>(sounds.size()), records);
    ++chunks;
  }
  Set32(out, countAt, chunks);
  return out;
}

// The header of new data: 'TRXJ', the version Tomb Editor writes, type 0.
EmbeddedData NewHeader() {
  EmbeddedData d;
  d.Format = EmbeddedFormat::TRXJ;
  d.Version = kNewTrxjVersion;
  return d;
}

// The payload of new data holding sounds alone.
Bytes NewPayload(const std::vector<EmbeddedSound>& sounds, Game game) {
  const EmbeddedData d = NewHeader();
  const Bytes records = SoundRecords(sounds, d, game);
  Bytes payload;
  Put32(payload, 0);  // no tests
  Put32(payload, 0);
  Put32(payload, sounds.empty() ? 0 : 1);
  if (!sounds.empty()) {
    Put32(payload, kSoundChunk);
    Put32(payload, 1);
    Put32(payload, static_cast<uint32_t>(records.size() + 12));
    PutBlock(payload, kSoundBlock, static_cast<uint32_t>(sounds.size()), records);
  }
  return payload;
}

}  // namespace

// trailing must be what d was read from, since d.Length is taken as a place in it. The bytes after
// the old stream follow the new one unchanged.
Bytes RewriteEmbeddedData(const EmbeddedData& d, const Block& trailing, const std::vector<EmbeddedSound>& sounds, Game game) {
  Bytes whole = Wrap(d.Format, d.Version, d.Type, RebuiltPayload(d, sounds, game));
  whole.insert(whole.end(), trailing.begin() + static_cast<long>(d.Length), trailing.end());
  return whole;
}

Bytes NewEmbeddedData(const std::vector<EmbeddedSound>& sounds, Game game) { return Wrap(EmbeddedFormat::TRXJ, kNewTrxjVersion, 0, NewPayload(sounds, game)); }

// Nothing in level changes until the last two statements, so a throw on the way leaves it as it
// was. Data already there keeps its format, version, type and other blocks; a level without any
// gets the new TRXJ header.
void SetEmbeddedSounds(TR2_Nivel& level, Game game, const std::vector<EmbeddedSound>& sounds) {
  // The new payload is read as it is, not inflated again from the stream
  // made of it.
  auto d = std::make_shared<EmbeddedData>(level.Embedded ? *level.Embedded : NewHeader());
  auto payload = std::make_shared<const Bytes>(level.Embedded ? RebuiltPayload(*level.Embedded, sounds, game) : NewPayload(sounds, game));
  Bytes trailing = Wrap(d->Format, d->Version, d->Type, *payload);
  // 0 when the level had no embedded data, so that all of its trailing bytes are kept after the
  // new data.
  const size_t kept = level.Embedded ? level.Embedded->Length : 0;
  const size_t length = trailing.size();
  trailing.insert(trailing.end(), level.Trailing.begin() + static_cast<long>(std::min(kept, level.Trailing.size())), level.Trailing.end());
  // d began as a copy of any old data, and ParsePayload only adds to these.
  d->Sounds.clear();
  d->Chunks.clear();
  d->NamedSounds = 0;
  d->Payload = payload;
  d->Length = length;
  try {
    ParsePayload(*d, game, payload);
  } catch (const Fault& f) {
    throw Exception("the embedded data written would not read back (" + f.What + ")");
  }
  level.Trailing = Block(trailing);
  level.Embedded = std::move(d);
}

}  // namespace halvesk
