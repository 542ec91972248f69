// Sound data embedded after a level's classic layout, as TRX (the modern
// engine of TR1 and TR2) reads it: right after the sample indices, a
// 'TRXJ' or 'TRXI' header and one zlib stream.
//
// 'TRXJ': u32 magic, u32 version, s32 injection type, s32 inflated length,
// s32 stream length, the stream. Inflated: s32 test count, s32 test bytes,
// the tests; s32 chunk count; each chunk s32 type, s32 block count, s32
// bytes, its blocks; each block s32 type, s32 element count, s32 bytes,
// its data. 'TRXI' (format 1): u32 magic, u32 format, u32 file type, u32
// inflated length, u32 stream length, the stream. Inflated: u32 test
// count, each test u32 type, u32 version, u32 bytes, its data; u32 chunk
// count; each chunk u32 type, u32 version, u32 block count, u32 bytes; each
// block as in 'TRXJ'.
//
// Sounds are chunk 5, block 14; every other chunk and block (textures,
// floor-data edits the engine executes...) is kept exactly as read. A sound
// record of 'TRXJ': s16 ID, u16 volume, u16 chance, u16 characteristics
// (as the classic details: mode in bits 0-1, the sample count in bits 2-5,
// no pan, random pitch, random volume); from version 6 s32 range (world
// units) and s8 pitch; then each sample as s32 length and a RIFF/WAVE image
// (TR1 always, the other games from version 4), or before version 4 one u32
// sample number of MAIN.SFX. Of 'TRXI': s16 ID, u16 volume, u16 chance, u8
// pitch, u8 range (sectors), u16 characteristics, u8 sample count, then each
// sample as u8 kind (0: u32 length and the image; 1: u32 number in
// MAIN.SFX). All numbers little-endian.
//
// The engine applies the embedded sounds after the classic tables: an ID
// defined in both plays as the embedded record says, and IDs past the
// classic map are defined there too.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/level.h"

namespace halvesk {

enum class EmbeddedFormat { TRXJ, TRXI };

// One sample of an embedded sound: a whole WAV image carried in the data,
// or the number of a sample of the game's MAIN.SFX.
struct EmbeddedSample {
  Block Wave;
  std::optional<uint32_t> BankSample;
  friend bool operator==(const EmbeddedSample&, const EmbeddedSample&) = default;
};

struct EmbeddedSound {
  int16_t Id = 0;
  uint16_t Volume = 0;  // 0 to 0x7FFF, as TR1's and TR2's details
  uint16_t Chance = 0;
  uint16_t Flags = 0;   // the characteristics
  int32_t Range = 10 * 1024;  // world units; data without a range plays at 10 sectors
  int Pitch = 0;              // signed ('TRXJ') or unsigned ('TRXI') byte, as stored
  std::vector<EmbeddedSample> Samples;
  friend bool operator==(const EmbeddedSound&, const EmbeddedSound&) = default;
};

// The versions of 'TRXJ' data read: its sound records changed at 4 and 6,
// and no later version has changed them.
constexpr uint32_t kFirstTrxjVersion = 2, kLastTrxjVersion = 11;
// Current TRX builds read 'TRXJ' data from this version on; they ignore
// older data (TR-Rando writes version 4), whose level plays its classic
// tables.
constexpr uint32_t kTrxjVersionPlayed = 6;
// The version and injection type of data Halvesk makes for a level that
// had none (as Tomb Editor writes it).
constexpr uint32_t kNewTrxjVersion = 6;

// The embedded data after one level's layout, as read.
struct EmbeddedData {
  EmbeddedFormat Format = EmbeddedFormat::TRXJ;
  uint32_t Version = 0;  // 'TRXJ': the data's version; 'TRXI': its format
  int32_t Type = 0;      // 'TRXJ': the injection type; 'TRXI': the file type
  // The sound records in the order the engine applies them (where two share
  // an ID, the later wins).
  std::vector<EmbeddedSound> Sounds;
  // What is wrong with the data, where, and what was expected; empty when it
  // was read whole. Damaged data holds no sounds and is never rewritten.
  std::string Damage;
  // Where the data's sound records came from: (chunk, block) pairs, and
  // the payload and structure they are rebuilt into.
  struct BlockAt {
    uint32_t Type = 0, Count = 0;
    size_t From = 0, Length = 0;  // its data in Payload
  };
  struct ChunkAt {
    uint32_t Type = 0, Version = 0;  // Version: 'TRXI' only
    std::vector<BlockAt> Blocks;
  };
  std::shared_ptr<const Bytes> Payload;  // inflated
  size_t TestsLength = 0;                // the payload's tests, before its chunk count
  std::vector<ChunkAt> Chunks;
  size_t Length = 0;  // the trailing bytes the header and stream take; the rest follows them unchanged
  // Named sound records ('TRXI' block 41), kept but not listed.
  int NamedSounds = 0;

  bool Damaged() const { return !Damage.empty(); }
  // Whether current builds of the engine play these sounds.
  bool Played() const { return Format == EmbeddedFormat::TRXI || Version >= kTrxjVersionPlayed; }
  // Whether its records carry a range and a pitch.
  bool HasRangeAndPitch() const { return Format == EmbeddedFormat::TRXI || Version >= 6; }
  // Whether its records carry WAV images (in game); otherwise one number of
  // MAIN.SFX each.
  bool CarriesWaves(Game game) const { return Format == EmbeddedFormat::TRXI || game == Game::TR1 || Version >= 4; }
  // "TRXJ version 6", "TRXI format 1".
  std::string Name() const;
  // The samples its sounds carry.
  size_t SampleCount() const;
};

// Whether the level carries embedded data read whole (its sounds, maybe
// none, are what the engine adds to the classic tables).
bool HasEmbeddedSounds(const TR2_Nivel& level);
// The embedded record the engine plays for sound id (the last of that ID),
// or null.
const EmbeddedSound* EmbeddedSoundOf(const TR2_Nivel& level, int16_t id);

// Makes sounds the level's embedded sound records, and its trailing bytes
// the data that holds them (rebuilt in the data's own format; new 'TRXJ'
// data in front of any other trailing bytes for a level that had none).
// Damaged data is refused, changing nothing.
void SetEmbeddedSounds(TR2_Nivel& level, Game game, const std::vector<EmbeddedSound>& sounds);

// The data that trailing (the bytes after a level's sample indices) starts
// with, or null when they start with neither magic (any other bytes stay an
// opaque tail). Damage is told in Damage, never raised; nothing is
// allocated past the bytes' own length times zlib's greatest ratio, and
// never past kMaxInflatedBytes.
std::shared_ptr<const EmbeddedData> ReadEmbeddedData(const Block& trailing, Game game);

// The level's trailing bytes with data's sound records replaced by
// sounds: the payload's other chunks and blocks as read, its sound block
// rebuilt (one block 14 in the first sound chunk, or a new sound chunk
// after the others), compressed again under the same header, and what
// followed the stream after it. Raises ESoundTable-like Exception for
// damaged data and for records its version cannot hold (a WAV image in
// data that carries sample numbers, more than 15 samples, a field past its
// width).
Bytes RewriteEmbeddedData(const EmbeddedData& data, const Block& trailing, const std::vector<EmbeddedSound>& sounds, Game game);

// New 'TRXJ' data (version 6, injection type 0) holding sounds alone, for
// a level that had none: to be put in front of its trailing bytes.
Bytes NewEmbeddedData(const std::vector<EmbeddedSound>& sounds, Game game);

}  // namespace halvesk
