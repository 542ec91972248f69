// Sound data embedded after a level's layout for TRX: read in each of its
// versions, written back byte for byte when unchanged and rebuilt around
// the other chunks when changed, and damaged data told without a crash.
#include "level/embedded_data.h"

#include <gtest/gtest.h>

#include <functional>

#include "level/level_io.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "support/level_fixture.h"
#include "support/read_level.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

Block BlockOf(const std::vector<uint8_t>& b) { return Block(b); }

std::vector<uint8_t> Bytes(const Block& b) { return {b.begin(), b.end()}; }

const std::vector<uint8_t> kGunshot = WaveImage({10, 20, 30, 40});
const std::vector<uint8_t> kSplash = WaveImage({5, 6, 7}, 11025);

TrailerSound Sound(int16_t id, std::vector<std::vector<uint8_t>> waves, std::vector<uint32_t> bank = {}) {
  TrailerSound s;
  s.Id = id;
  s.Volume = 0x6000;
  s.Chance = 100;
  s.Flags = 0x2001;  // restart, random pitch
  s.Range = 8 * 1024;
  s.Pitch = -5;
  s.Waves = std::move(waves);
  s.BankSamples = std::move(bank);
  return s;
}

struct VersionCase {
  const char* what;
  int game;
  TrailerParts parts;
  bool played, rangeAndPitch;
};

// Every version's records read as laid out: IDs past the classic map,
// waves or MAIN.SFX numbers, range and pitch where the version has them.
TEST(EmbeddedData, EachVersionReadsItsRecords) {
  const VersionCase cases[] = {
      {"TRXJ 2, TR2: one MAIN.SFX number a sound", 2, {.Version = 2, .Sounds = {Sound(5, {}, {41}), Sound(400, {}, {7})}}, false, false},
      {"TRXJ 4, TR1 (TR-Rando)", 1, {.Version = 4, .Sounds = {Sound(5, {kGunshot}), Sound(300, {kGunshot, kSplash})}}, false, false},
      {"TRXJ 4, TR2", 2, {.Version = 4, .Sounds = {Sound(12, {kSplash})}}, false, false},
      {"TRXJ 6, TR2 (Tomb Editor)", 2, {.Version = 6, .Sounds = {Sound(0, {kGunshot}), Sound(400, {kSplash, kGunshot})}}, true, true},
      {"TRXJ 8, TR3", 3, {.Version = 8, .Sounds = {Sound(3, {kGunshot})}}, true, true},
      {"TRXI 1, TR2: a wave and a MAIN.SFX number", 2, {.Magic = "TRXI", .Version = 1, .Sounds = {Sound(9, {kSplash}, {300})}}, true, true},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::shared_ptr<const EmbeddedData> d = ReadEmbeddedData(BlockOf(TrailerBytes(c.game, c.parts)), *GameOf(c.game));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Damage, "");
    EXPECT_EQ(d->Played(), c.played);
    EXPECT_EQ(d->HasRangeAndPitch(), c.rangeAndPitch);
    ASSERT_EQ(d->Sounds.size(), c.parts.Sounds.size());
    for (size_t i = 0; i < d->Sounds.size(); ++i) {
      const EmbeddedSound& got = d->Sounds[i];
      const TrailerSound& want = c.parts.Sounds[i];
      EXPECT_EQ(got.Id, want.Id);
      EXPECT_EQ(got.Volume, want.Volume);
      EXPECT_EQ(got.Chance, want.Chance);
      EXPECT_EQ(got.Flags & 0x3003, want.Flags & 0x3003);
      EXPECT_EQ(got.Range, c.rangeAndPitch ? want.Range : 10240);
      if (c.parts.Magic == "TRXJ") {
        EXPECT_EQ(got.Pitch, c.rangeAndPitch ? want.Pitch : 0);
      }
      std::vector<std::vector<uint8_t>> waves;
      std::vector<uint32_t> numbers;
      for (const EmbeddedSample& s : got.Samples) {
        if (s.BankSample) numbers.push_back(*s.BankSample);
        else waves.push_back(Bytes(s.Wave));
      }
      EXPECT_EQ(waves, want.Waves);
      EXPECT_EQ(numbers, want.BankSamples);
    }
  }
  EXPECT_EQ(ReadEmbeddedData(BlockOf({'T', 'R', 'X'}), Game::TR1), nullptr);
  EXPECT_EQ(ReadEmbeddedData(BlockOf({'E', 'N', 'D', '!', 0, 0}), Game::TR1), nullptr) << "another tail stays opaque";
}

// Rewritten with the same records, the data reads the same; the other
// chunk, the tests and the bytes after the stream stay as they were; a
// changed record goes into the one sound block.
TEST(EmbeddedData, RewriteKeepsEveryOtherByte) {
  TrailerParts parts{.Sounds = {Sound(0, {kGunshot}), Sound(400, {kSplash})}, .Edits = {1, 2, 3, 4, 5, 6, 7, 8, 9}, .Tests = {9, 9},
                     .After = {'t', 'a', 'i', 'l'}};
  const std::vector<uint8_t> bytes = TrailerBytes(2, parts);
  const Block trailing = BlockOf(bytes);
  const std::shared_ptr<const EmbeddedData> d = ReadEmbeddedData(trailing, Game::TR2);
  ASSERT_TRUE(d && !d->Damaged());

  const std::vector<uint8_t> same = RewriteEmbeddedData(*d, trailing, d->Sounds, Game::TR2);
  const std::shared_ptr<const EmbeddedData> again = ReadEmbeddedData(BlockOf(same), Game::TR2);
  ASSERT_TRUE(again && !again->Damaged());
  EXPECT_EQ(*again->Payload, TrailerPayload(2, parts));
  EXPECT_EQ(std::vector<uint8_t>(same.end() - 4, same.end()), parts.After);

  std::vector<EmbeddedSound> changed = d->Sounds;
  changed[1].Volume = 123;
  changed.push_back(changed[0]);
  changed.back().Id = 401;
  const std::shared_ptr<const EmbeddedData> edited = ReadEmbeddedData(BlockOf(RewriteEmbeddedData(*d, trailing, changed, Game::TR2)), Game::TR2);
  ASSERT_TRUE(edited && !edited->Damaged());
  EXPECT_EQ(edited->Sounds, changed);
  parts.Sounds.push_back(Sound(0, {kGunshot}));
  parts.Sounds.back().Id = 401;
  parts.Sounds[1].Volume = 123;
  EXPECT_EQ(*edited->Payload, TrailerPayload(2, parts)) << "the edits chunk first, as read, then the sounds";

  // Data without a sound chunk gains one after its other chunks; data left
  // with no sound loses its sound chunk.
  const TrailerParts editsOnly{.Edits = {1, 2, 3}, .NoSoundChunk = true};
  const Block noSounds = BlockOf(TrailerBytes(2, editsOnly));
  const auto plain = ReadEmbeddedData(noSounds, Game::TR2);
  ASSERT_TRUE(plain && plain->Sounds.empty() && !plain->Damaged());
  const auto gained = ReadEmbeddedData(BlockOf(RewriteEmbeddedData(*plain, noSounds, {d->Sounds[0]}, Game::TR2)), Game::TR2);
  ASSERT_TRUE(gained && gained->Sounds.size() == 1u);
  EXPECT_EQ(*gained->Payload, TrailerPayload(2, {.Sounds = {Sound(0, {kGunshot})}, .Edits = {1, 2, 3}}));
  const auto emptied = ReadEmbeddedData(BlockOf(RewriteEmbeddedData(*gained, BlockOf(RewriteEmbeddedData(*plain, noSounds, {d->Sounds[0]}, Game::TR2)), {}, Game::TR2)), Game::TR2);
  ASSERT_TRUE(emptied);
  EXPECT_EQ(*emptied->Payload, TrailerPayload(2, editsOnly));

  // New data for a level that had none: the version Tomb Editor writes.
  const auto fresh = ReadEmbeddedData(BlockOf(NewEmbeddedData({d->Sounds[1]}, Game::TR2)), Game::TR2);
  ASSERT_TRUE(fresh && !fresh->Damaged());
  EXPECT_EQ(fresh->Name(), "TRXJ version 6");
  EXPECT_EQ(fresh->Type, 0);
  EXPECT_EQ(fresh->Sounds, std::vector<EmbeddedSound>{d->Sounds[1]});

  // What a version cannot hold is refused.
  const Block v2 = BlockOf(TrailerBytes(2, {.Version = 2, .Sounds = {Sound(5, {}, {41})}}));
  const auto old = ReadEmbeddedData(v2, Game::TR2);
  EXPECT_THROW(RewriteEmbeddedData(*old, v2, {d->Sounds[0]}, Game::TR2), Exception) << "a WAV in data of sample numbers";
  std::vector<EmbeddedSound> pitched = d->Sounds;
  pitched[0].Pitch = 300;
  EXPECT_THROW(RewriteEmbeddedData(*d, trailing, pitched, Game::TR2), Exception);
}

// Damaged data is told, where and what was expected, and holds no sounds;
// a level that ends with it still opens and saves it back untouched.
TEST(EmbeddedData, DamageIsToldAndTheLevelStillOpens) {
  const std::vector<uint8_t> good = TrailerBytes(2, {.Sounds = {Sound(0, {kGunshot}), Sound(400, {kSplash})}});
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
    const char* told;
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // A payload whose sound block claims one record more than it holds.
  TrailerParts overrun{.Sounds = {Sound(0, {kGunshot})}};
  std::vector<uint8_t> payload = TrailerPayload(2, overrun);
  payload[12 + 12 + 4] = 2;  // the block's element count
  std::vector<uint8_t> overrunBytes = {'T', 'R', 'X', 'J', 6, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> stream = CompressBuffer(payload);
  for (uint32_t v : {static_cast<uint32_t>(payload.size()), static_cast<uint32_t>(stream.size())})
    for (int i = 0; i < 4; ++i) overrunBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  overrunBytes.insert(overrunBytes.end(), stream.begin(), stream.end());
  const Case cases[] = {
      {"cut inside the header", [&] { return cut(14); }, "the inflated length needs 4 bytes"},
      {"cut inside the stream", [&] { return cut(good.size() - 3); }, "its zlib stream needs"},
      {"a stream length past the file", [&] { return with(16, 0x7FFFFF00); }, "its zlib stream needs"},
      {"a broken stream", [&] { auto b = good; b[20] ^= 0xFF; return b; }, "does not inflate"},
      {"an inflated length the stream does not give", [&] { return with(12, static_cast<uint32_t>(TrailerPayload(2, {.Sounds = {Sound(0, {kGunshot}), Sound(400, {kSplash})}}).size() + 1)); }, "inflates to"},
      {"a huge inflated length", [&] { return with(12, 0x7FFFFFF0); }, "more than its"},
      {"a negative length", [&] { return with(16, 0xFFFFFFF0); }, "is negative"},
      {"an unknown version", [&] { return with(4, 99); }, "TRXJ version 99 is not a version Halvesk reads"},
      {"records past their block", [&] { return overrunBytes; }, "needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = c.bytes();
    const auto d = ReadEmbeddedData(BlockOf(bytes), Game::TR2);
    ASSERT_TRUE(d);
    EXPECT_NE(d->Damage.find(c.told), std::string::npos) << d->Damage;
    EXPECT_TRUE(d->Sounds.empty());
    EXPECT_THROW(RewriteEmbeddedData(*d, BlockOf(bytes), {}, Game::TR2), Exception);

    // The level around it opens, and a save gives its bytes back.
    TempDir dir;
    const LaidOutLevel level = LayOutLevel(2, {.Trailing = bytes});
    const std::string path = dir.File("level.tr2");
    WriteBytes(path, level.Bytes);
    TR2_Nivel read;
    ASSERT_EQ(ReadLevelInto(read, path), 2);
    ASSERT_TRUE(read.Embedded);
    EXPECT_TRUE(read.Embedded->Damaged());
    SaveLevel(read, path, Game::TR2);
    EXPECT_EQ(ReadBytes(path), level.Bytes);
  }
}

// A level with embedded data reads it with the level, whole or for its
// records, and saves it back byte for byte.
TEST(EmbeddedData, ReadWithTheLevel) {
  for (int game : {1, 2, 3}) {
    SCOPED_TRACE(game);
    LevelParts parts{.Trailing = TrailerBytes(game, {.Sounds = {Sound(7, {kGunshot})}})};
    if (game == 1) parts.Samples = WaveImage({1, 2, 3});
    const LaidOutLevel level = LayOutLevel(game, parts);
    TempDir dir;
    const std::string path = dir.File("level");
    WriteBytes(path, level.Bytes);
    for (const LevelFile& file : {ReadLevelFile(path), ReadLevelFileRecords(path)}) {
      ASSERT_TRUE(file.Level.Embedded);
      ASSERT_EQ(file.Level.Embedded->Sounds.size(), 1u);
      EXPECT_EQ(Bytes(file.Level.Embedded->Sounds[0].Samples.at(0).Wave), kGunshot);
    }
    TR2_Nivel read;
    ASSERT_EQ(ReadLevelInto(read, path), game);
    SaveLevel(read, path, *GameOf(game));
    EXPECT_EQ(ReadBytes(path), level.Bytes);
    // Saved in a ZLIB container and read back, the data is the same.
    SaveLevel(read, path, *GameOf(game), true);
    const LevelFile packed = ReadLevelFile(path);
    ASSERT_TRUE(packed.Compressed && packed.Level.Embedded);
    EXPECT_EQ(packed.Level.Embedded->Sounds, read.Embedded->Sounds);
    EXPECT_TRUE(packed.Level.Trailing == read.Trailing);
  }
}

}  // namespace
