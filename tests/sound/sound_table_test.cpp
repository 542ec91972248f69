// The level's sound table: a sound brought from one level into another of
// the same game (the sound details record and sample indices it gains,
// TR1's sample bytes appended with their offsets rebased), a sound's
// settings at the bounds of their fields, a WAV file imported as a TR1
// sound, the unused sounds removed with what only they used, and the
// refusals that leave the level as it was.
#include "sound/sound_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "anim/cue_list.h"
#include "sound/wave_chunks.h"
#include "level/level_layout.h"
#include "support/cue_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// The bytes of every sample of sound id, one after another (TR1), or its
// sample numbers as bytes (TR2, TR3).
std::vector<uint32_t> SamplesOf(const TR2_Nivel& level, Game game, int16_t id) {
  const TR2_SoundDetails& d = level.SoundDetails[static_cast<size_t>(SoundDetailsIndex(level, game, id))];
  std::vector<uint32_t> out;
  for (int k = 0; k < SampleCountOf(d); ++k) {
    const uint32_t index = level.SampleIndices[d.Sample + static_cast<size_t>(k)];
    if (game != Game::TR1) {
      out.push_back(index);
      continue;
    }
    // The RIFF image's bytes, as numbers.
    const uint32_t length = 8 + (level.Samples[index + 4] | level.Samples[index + 5] << 8);
    for (uint32_t i = 0; i < length; ++i) out.push_back(level.Samples[index + i]);
  }
  return out;
}

TEST(SoundTable, CopiesASoundIntoAnotherLevelOfTheGame) {
  for (const Game game : {Game::TR1, Game::TR2, Game::TR3}) {
    SCOPED_TRACE(VersionOf(game));
    const TR2_Nivel from = CueLevel(VersionOf(game));
    TR2_Nivel to = CueLevel(VersionOf(game));
    ASSERT_FALSE(SoundDefined(to, game, 3));
    // Where a new sound goes when none is named: the lowest ID the level
    // lacks, and none once every ID of the map is defined.
    EXPECT_EQ(FirstUndefinedSound(to, game), std::optional<int16_t>(2));
    TR2_Nivel full = to;
    if (game == Game::TR1) full.SoundMapTR1.fill(0);
    else full.SoundMapTR2.fill(0);
    EXPECT_EQ(FirstUndefinedSound(full, game), std::nullopt);
    const SoundCopied copied = CopySound(from, to, game, 5, 3, false);
    EXPECT_FALSE(copied.Replaced);
    EXPECT_EQ(copied.Samples, SampleCountOf(from.SoundDetails[static_cast<size_t>(SoundDetailsIndex(from, game, 5))]));
    ASSERT_TRUE(SoundDefined(to, game, 3));
    const TR2_SoundDetails& a = from.SoundDetails[static_cast<size_t>(SoundDetailsIndex(from, game, 5))];
    const TR2_SoundDetails& b = to.SoundDetails[static_cast<size_t>(SoundDetailsIndex(to, game, 3))];
    EXPECT_EQ(std::tie(a.Volume, a.Chance, a.Characteristics), std::tie(b.Volume, b.Chance, b.Characteristics));
    EXPECT_EQ(SamplesOf(to, game, 3), SamplesOf(from, game, 5));
    EXPECT_EQ(copied.BytesAppended, game == Game::TR1 ? SamplesOf(from, game, 5).size() : 0u);
    // What the level had stays as it was, and the file written reads back
    // with the sound.
    EXPECT_EQ(SamplesOf(to, game, 5), SamplesOf(from, game, 5));
    TR2_Nivel again;
    ReadLevelBytes(WriteLevelBytes(to, game), game, again);
    EXPECT_EQ(SamplesOf(again, game, 3), SamplesOf(from, game, 5));
    EXPECT_EQ(WriteLevelBytes(again, game), WriteLevelBytes(to, game));

    // Replacing a definition is asked for. The old record of sound 7 is
    // shared with sound 1, so it stays, with its samples.
    const uint32_t records = to.NumSoundDetails;
    auto indexOf = [&](int16_t id) { return to.SampleIndices[to.SoundDetails[static_cast<size_t>(SoundDetailsIndex(to, game, id))].Sample]; };
    const int32_t sharedRecord = SoundDetailsIndex(to, game, 1);
    const uint32_t shared = indexOf(1);
    const SoundCopied replaced = CopySound(from, to, game, 5, 7, true);
    EXPECT_TRUE(replaced.Replaced);
    EXPECT_EQ(replaced.Dropped.Records, 0);
    EXPECT_EQ(to.NumSoundDetails, records + 1);
    EXPECT_EQ(SamplesOf(to, game, 7), SamplesOf(from, game, 5));
    EXPECT_EQ(SoundDetailsIndex(to, game, 1), sharedRecord);
    EXPECT_EQ(indexOf(1), shared);

    // A definition nothing else uses goes with what only it used: sound 3
    // redefined is to the byte sound 3 defined once, as sound 7 of from.
    TR2_Nivel once = CueLevel(VersionOf(game));
    CopySound(from, once, game, 7, 3, false);
    TR2_Nivel twice = CueLevel(VersionOf(game));
    CopySound(from, twice, game, 5, 3, false);
    const SoundCopied over = CopySound(from, twice, game, 7, 3, true);
    EXPECT_EQ(over.Dropped.Records, 1);
    EXPECT_EQ(over.Dropped.SampleIndices, copied.IndicesAdded);
    EXPECT_EQ(over.Dropped.SampleBytes, copied.BytesAppended);
    EXPECT_EQ(WriteLevelBytes(twice, game), WriteLevelBytes(once, game));
  }
}

// A TR2 level whose sounds 0, 1, ... are the runs given, of sample numbers
// in MAIN.SFX, listed in its sample indices in the order given.
TR2_Nivel BankLevel(const std::vector<std::vector<uint32_t>>& runs) {
  TR2_Nivel level = CueLevel(2);
  level.SoundMapTR2.fill(-1);
  level.SoundDetails.clear();
  level.SampleIndices.clear();
  for (size_t r = 0; r < runs.size(); ++r) {
    TR2_SoundDetails d;
    d.Sample = static_cast<uint16_t>(level.SampleIndices.size());
    d.Volume = static_cast<int16_t>(100 + r);
    d.Characteristics = static_cast<uint16_t>(runs[r].size() << 2);
    level.SoundDetails.push_back(d);
    level.SampleIndices.insert(level.SampleIndices.end(), runs[r].begin(), runs[r].end());
    level.SoundMapTR2[r] = static_cast<int16_t>(r);
  }
  level.NumSoundDetails = static_cast<uint32_t>(level.SoundDetails.size());
  level.NumSampleIndices = static_cast<uint32_t>(level.SampleIndices.size());
  return level;
}

// The original engines load MAIN.SFX in one pass, in the order the level
// lists its samples: a TR2 or TR3 sound brought in keeps the list
// ascending, each number once, every sound's run consecutive; what cannot
// be placed so is refused, the level left as it was.
TEST(SoundTable, BankSamplesAreListedInTheOrderTheGameLoadsThem) {
  struct Case {
    const char* Name;
    std::vector<std::vector<uint32_t>> Target;
    std::vector<uint32_t> Source;
    std::vector<uint32_t> Indices;  // expected, when taken
    const char* Refusal;            // expected, when refused
  };
  const Case cases[] = {
      {"between two sounds", {{0}, {10}, {20}}, {15}, {0, 10, 15, 20}, nullptr},
      {"listed already", {{0}, {10}, {20}}, {10}, {0, 10, 20}, nullptr},
      {"partly listed", {{0}, {10}, {20}}, {10, 11}, {0, 10, 11, 20}, nullptr},
      {"past the last", {{0}, {10}}, {30, 31}, {0, 10, 30, 31}, nullptr},
      {"before the first", {{10}, {20}}, {2}, {2, 10, 20}, nullptr},
      {"inside another sound's run", {{10, 20}}, {15}, {}, "between the samples"},
      {"another sample between its own", {{0}, {10}, {20}}, {5, 15}, {}, "cannot be consecutive"},
      {"a level out of order", {{20}, {10}}, {15}, {}, "not in ascending order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TR2_Nivel from = BankLevel({c.Source});
    TR2_Nivel to = BankLevel(c.Target);
    const std::vector<std::vector<uint32_t>> before = [&] {
      std::vector<std::vector<uint32_t>> runs;
      for (size_t r = 0; r < c.Target.size(); ++r) runs.push_back(SamplesOf(to, Game::TR2, static_cast<int16_t>(r)));
      return runs;
    }();
    const std::vector<uint8_t> bytes = WriteLevelBytes(to, Game::TR2);
    const int16_t as = 50;
    if (c.Refusal) {
      try {
        CopySound(from, to, Game::TR2, 0, as, false);
        ADD_FAILURE() << "taken";
      } catch (const ESoundTable& e) {
        EXPECT_NE(std::string(e.what()).find(c.Refusal), std::string::npos) << e.what();
      }
      EXPECT_EQ(WriteLevelBytes(to, Game::TR2), bytes);
      continue;
    }
    const SoundCopied copied = CopySound(from, to, Game::TR2, 0, as, false);
    EXPECT_EQ(to.SampleIndices, c.Indices);
    EXPECT_EQ(to.NumSampleIndices, c.Indices.size());
    size_t listed = 0;
    for (const auto& run : c.Target) listed += run.size();
    EXPECT_EQ(copied.IndicesAdded, static_cast<int>(c.Indices.size() - listed));
    // The new sound plays its own numbers; every other still plays its own.
    EXPECT_EQ(SamplesOf(to, Game::TR2, as), c.Source);
    for (size_t r = 0; r < c.Target.size(); ++r) EXPECT_EQ(SamplesOf(to, Game::TR2, static_cast<int16_t>(r)), before[r]);
  }
}

// A level whose sample indices do not ascend is told, and put in order with
// every sound playing the same bank samples; one whose sounds' samples
// could not stay consecutive is refused as it is.
TEST(SoundTable, SampleIndicesPutInTheOrderTheGameLoadsThem) {
  struct Case {
    const char* Name;
    std::vector<std::vector<uint32_t>> Sounds;
    std::vector<uint32_t> Indices;  // expected, when put in order
    const char* Refusal;
  };
  const Case cases[] = {
      {"in order already", {{0}, {10}}, {0, 10}, nullptr},
      {"two sounds swapped", {{20}, {10}}, {10, 20}, nullptr},
      {"a sound's samples listed backwards", {{11, 10}, {30}}, {10, 11, 30}, nullptr},
      {"a number listed twice", {{10}, {10}, {5}}, {5, 10}, nullptr},
      {"another sound's sample would fall inside a run", {{20, 10}, {15}}, {}, "would not stay consecutive"},
  };
  auto sorted = [](std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TR2_Nivel level = BankLevel(c.Sounds);
    const bool ascending = std::is_sorted(level.SampleIndices.begin(), level.SampleIndices.end()) &&
                           std::adjacent_find(level.SampleIndices.begin(), level.SampleIndices.end()) == level.SampleIndices.end();
    EXPECT_EQ(SampleOrderProblem(level, Game::TR2).has_value(), !ascending);
    const std::vector<uint8_t> bytes = WriteLevelBytes(level, Game::TR2);
    if (c.Refusal) {
      try {
        SortSampleIndices(level, Game::TR2);
        ADD_FAILURE() << "taken";
      } catch (const ESoundTable& e) {
        EXPECT_NE(std::string(e.what()).find(c.Refusal), std::string::npos) << e.what();
      }
      EXPECT_EQ(WriteLevelBytes(level, Game::TR2), bytes);
      continue;
    }
    EXPECT_EQ(SortSampleIndices(level, Game::TR2), !ascending);
    EXPECT_EQ(level.SampleIndices, c.Indices);
    EXPECT_EQ(level.NumSampleIndices, c.Indices.size());
    EXPECT_FALSE(SampleOrderProblem(level, Game::TR2));
    for (size_t r = 0; r < c.Sounds.size(); ++r) EXPECT_EQ(sorted(SamplesOf(level, Game::TR2, static_cast<int16_t>(r))), sorted(c.Sounds[r])) << r;
  }
  EXPECT_FALSE(SampleOrderProblem(CueLevel(1), Game::TR1)) << "TR1 holds its own samples";
}

TEST(SoundTable, RefusalsLeaveTheLevelAsItWas) {
  for (const Game game : {Game::TR1, Game::TR2, Game::TR3}) {
    SCOPED_TRACE(VersionOf(game));
    const TR2_Nivel from = CueLevel(VersionOf(game));
    struct Case {
      const char* what;
      int16_t sound, as;
      bool replace;
      std::function<void(TR2_Nivel&)> change;
    };
    const Case cases[] = {
        {"a sound the other level lacks", 3, 4, false, [](TR2_Nivel&) {}},
        {"an ID past the sound map", 5, static_cast<int16_t>(SoundIdCount(game)), false, [](TR2_Nivel&) {}},
        {"a negative ID", 5, -1, false, [](TR2_Nivel&) {}},
        {"a defined sound, not asked to replace", 5, 7, false, [](TR2_Nivel&) {}},
        {"sample indices at their limit", 5, 3, false,
         [](TR2_Nivel& l) {
           l.SampleIndices.resize(65535, 0);
           l.NumSampleIndices = 65535;
         }},
        {"sound details at their limit", 5, 3, false,
         [](TR2_Nivel& l) {
           l.SoundDetails.resize(32767);
           l.NumSoundDetails = 32767;
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      TR2_Nivel to = CueLevel(VersionOf(game));
      c.change(to);
      const std::vector<uint8_t> before = WriteLevelBytes(to, game);
      EXPECT_THROW(CopySound(from, to, game, c.sound, c.as, c.replace), ESoundTable);
      EXPECT_EQ(WriteLevelBytes(to, game), before);
    }
  }
}

// A WAV file: format tag, channels, rate, bits, the sound data and, when
// given, a chunk of another kind before it.
std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                         const std::string& extra = {}) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  u32(0);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(channels * bits / 8);
  u16(bits);
  if (!extra.empty()) {
    tag("LIST");
    u32(static_cast<uint32_t>(extra.size()));
    b.insert(b.end(), extra.begin(), extra.end());
    if (extra.size() % 2) b.push_back(0);
  }
  tag("data");
  u32(static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int k = 0; k < 4; ++k) b[4 + static_cast<size_t>(k)] = static_cast<uint8_t>(riff >> (8 * k));
  return b;
}

const TR2_SoundDetails& DetailsOf(const TR2_Nivel& level, Game game, int16_t id) {
  return level.SoundDetails[static_cast<size_t>(SoundDetailsIndex(level, game, id))];
}

// Each field at its bounds: the bound itself is taken and written as the
// game's field holds it, one past is refused with the level unchanged.
TEST(SoundTable, SettingsAtTheBoundsOfTheirFields) {
  for (const Game game : {Game::TR1, Game::TR2, Game::TR3}) {
    SCOPED_TRACE(VersionOf(game));
    const bool tr3 = game == Game::TR3;
    struct Case {
      const char* what;
      SoundEdit edit;
      bool taken;
    };
    const int top = tr3 ? 255 : 32767;
    std::vector<Case> cases = {
        {"volume 0", {.Volume = 0}, true},
        {"the loudest", {.Volume = top}, true},
        {"past the loudest", {.Volume = top + 1}, false},
        {"a negative volume", {.Volume = -1}, false},
        {"chance 0", {.Chance = 0}, true},
        {"the highest chance", {.Chance = top}, true},
        {"past the highest chance", {.Chance = top + 1}, false},
        {"mode 3", {.Mode = 3}, true},
        {"mode 4", {.Mode = 4}, false},
        {"flags", {.NoPan = true, .RandomPitch = true, .RandomVolume = false}, true},
        {"range 255", {.Range = 255}, tr3},
        {"range 256", {.Range = 256}, false},
        {"pitch -128", {.Pitch = -128}, tr3},
        {"pitch 127", {.Pitch = 127}, tr3},
        {"pitch 128", {.Pitch = 128}, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      TR2_Nivel level = CueLevel(VersionOf(game));
      const std::vector<uint8_t> before = WriteLevelBytes(level, game);
      if (!c.taken) {
        EXPECT_THROW(SetSound(level, game, 7, c.edit), ESoundTable);
        EXPECT_EQ(WriteLevelBytes(level, game), before);
        continue;
      }
      // The asked fields change, and nothing else of the sound does.
      SoundSettings want = SettingsOf(DetailsOf(level, game, 7), game);
      want.Volume = c.edit.Volume.value_or(want.Volume);
      want.Chance = c.edit.Chance.value_or(want.Chance);
      want.Range = c.edit.Range.value_or(want.Range);
      want.Pitch = c.edit.Pitch.value_or(want.Pitch);
      want.Mode = c.edit.Mode.value_or(want.Mode);
      want.NoPan = c.edit.NoPan.value_or(want.NoPan);
      want.RandomPitch = c.edit.RandomPitch.value_or(want.RandomPitch);
      want.RandomVolume = c.edit.RandomVolume.value_or(want.RandomVolume);
      SetSound(level, game, 7, c.edit);
      TR2_Nivel again;
      ReadLevelBytes(WriteLevelBytes(level, game), game, again);
      EXPECT_TRUE(SettingsOf(DetailsOf(again, game, 7), game) == want);
      // The sample count and sample index are never touched.
      EXPECT_EQ(SampleCountOf(DetailsOf(again, game, 7)), 1);
      EXPECT_EQ(DetailsOf(again, game, 7).Sample, 1);
      // Another sound's record is untouched.
      EXPECT_EQ(WriteLevelBytes(again, game).size(), before.size());
    }
    TR2_Nivel level = CueLevel(VersionOf(game));
    EXPECT_THROW(SetSound(level, game, 3, {.Volume = 1}), ESoundTable);  // not defined
    EXPECT_FALSE(SetSound(level, game, 7, {.Mode = SettingsOf(DetailsOf(level, game, 7), game).Mode}));
  }
}

// TR3 keeps four byte fields in the two words TR1 and TR2 read as volume
// and chance; each is changed alone.
TEST(SoundTable, Tr3BytesChangeOneAtATime) {
  TR2_Nivel level = CueLevel(3);
  TR2_SoundDetails& d = level.SoundDetails[static_cast<size_t>(SoundDetailsIndex(level, Game::TR3, 7))];
  d.Volume = 0x0D59;  // range 13, volume 89
  d.Chance = static_cast<int16_t>(0xF000);  // pitch -16, chance 0
  const SoundSettings s = SettingsOf(d, Game::TR3);
  EXPECT_EQ(std::tie(s.Volume, s.Range, s.Chance, s.Pitch), std::make_tuple(89, 13, 0, -16));
  SetSound(level, Game::TR3, 7, {.Volume = 200, .Pitch = 5});
  EXPECT_EQ(static_cast<uint16_t>(d.Volume), 0x0DC8);
  EXPECT_EQ(static_cast<uint16_t>(d.Chance), 0x0500);
}

TEST(SoundTable, ImportsAWavAsTr1Stores) {
  const std::vector<uint8_t> pcm8 = {0x80, 0x90, 0xA0, 0xB0, 0x70};
  const std::vector<uint8_t> pcm16 = {0x00, 0x10, 0x00, 0xF0};
  struct Good {
    const char* what;
    std::vector<uint8_t> wav, image;
  };
  const Good good[] = {
      {"8 bits at 22050 Hz, as the levels carry", Wav(1, 1, 22050, 8, pcm8), Wav(1, 1, 22050, 8, pcm8)},
      {"16 bits at 11025 Hz", Wav(1, 1, 11025, 16, pcm16), Wav(1, 1, 11025, 16, pcm16)},
      {"a chunk of another kind is left out", Wav(1, 1, 22050, 8, pcm8, "INFOabc"), Wav(1, 1, 22050, 8, pcm8)},
  };
  for (const Good& g : good) {
    SCOPED_TRACE(g.what);
    TR2_Nivel level = CueLevel(1);
    const size_t samples = level.Samples.size();
    const SoundCopied done = ImportWav(level, Game::TR1, g.wav, 3, false, 1000);
    EXPECT_EQ(done.BytesAppended, g.image.size());
    ASSERT_TRUE(SoundDefined(level, Game::TR1, 3));
    const TR2_SoundDetails& d = DetailsOf(level, Game::TR1, 3);
    EXPECT_EQ(d.Volume, 1000);
    EXPECT_EQ(SampleCountOf(d), 1);
    EXPECT_EQ(level.SampleIndices[d.Sample], samples);
    EXPECT_EQ(std::vector<uint8_t>(level.Samples.begin() + samples, level.Samples.end()), g.image);
    TR2_Nivel again;
    ReadLevelBytes(WriteLevelBytes(level, Game::TR1), Game::TR1, again);
    EXPECT_EQ(SamplesOf(again, Game::TR1, 3), SamplesOf(level, Game::TR1, 3));
  }

  // A WAV the game cannot play as it is, but that can be decoded, is brought
  // to what the level's other samples are (here 8-bit mono at 22050 Hz):
  // channels averaged, the rate changed by resampling, never by dropping.
  struct Converted {
    const char* what;
    std::vector<uint8_t> wav;
    const char* from;
    size_t frames;
  };
  std::vector<uint8_t> stereo16, float32, pcm24, long96;
  for (int i = 0; i < 200; ++i) {
    for (const int v : {1000 * (i % 7), -1000 * (i % 5)}) stereo16.insert(stereo16.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    const float f = 0.25f * static_cast<float>(i % 4);
    const uint8_t* fb = reinterpret_cast<const uint8_t*>(&f);
    float32.insert(float32.end(), fb, fb + 4);
    pcm24.insert(pcm24.end(), {0, 0, static_cast<uint8_t>(i)});
  }
  for (int i = 0; i < 960; ++i) long96.insert(long96.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 2)});
  const Converted converted[] = {
      {"stereo", Wav(1, 2, 22050, 16, stereo16), "stereo 22050 Hz 16-bit PCM", 200},
      {"IEEE float", Wav(3, 1, 22050, 32, float32), "mono 22050 Hz 32-bit IEEE float", 200},
      {"24 bits", Wav(1, 1, 22050, 24, pcm24), "mono 22050 Hz 24-bit PCM", 200},
      {"96000 Hz", Wav(1, 1, 96000, 16, long96), "mono 96000 Hz 16-bit PCM", 220},
  };
  for (const Converted& c : converted) {
    SCOPED_TRACE(c.what);
    TR2_Nivel level = CueLevel(1);
    const uint32_t samples = static_cast<uint32_t>(level.Samples.size());
    const SoundCopied done = ImportWav(level, Game::TR1, c.wav, 3, false);
    EXPECT_EQ(done.Converted, std::string(c.from) + " \u2192 mono 22050 Hz 8-bit PCM");
    const std::vector<uint8_t> image(level.Samples.begin() + samples, level.Samples.end());
    const WaveChunks w = ReadWaveChunks(image);
    EXPECT_EQ(w.Format, 1);
    EXPECT_EQ(w.Channels, 1);
    EXPECT_EQ(w.Rate, 22050u);
    EXPECT_EQ(w.Bits, 8);
    EXPECT_NEAR(static_cast<double>(w.Data.size()), static_cast<double>(c.frames), 2.0);
    EXPECT_EQ(image.size() % 2, 0u) << "padded to an even length, as the games read it";
  }

  struct Bad {
    const char* what;
    std::vector<uint8_t> wav;
    const char* told;
  };
  std::vector<uint8_t> cut = Wav(1, 1, 22050, 8, pcm8);
  cut.resize(cut.size() - 2);
  const Bad bad[] = {
      {"no RIFF header", std::vector<uint8_t>(60, 'x'), "no WAV file"},
      {"IMA ADPCM", Wav(0x11, 1, 22050, 4, pcm16), "mono 22050 Hz 4-bit IMA ADPCM, which cannot be decoded"},
      {"no sound", Wav(1, 1, 22050, 8, {}), "no sound"},
      {"half a 16-bit frame", Wav(1, 1, 22050, 16, {0x12}), "no sound"},
      {"WAVE_FORMAT_EXTENSIBLE naming no encoding", Wav(0xFFFE, 2, 48000, 16, pcm16), "stereo 48000 Hz 16-bit WAVE_FORMAT_EXTENSIBLE"},
      {"cut short", cut, "cut short"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    TR2_Nivel level = CueLevel(1);
    const std::vector<uint8_t> before = WriteLevelBytes(level, Game::TR1);
    try {
      ImportWav(level, Game::TR1, b.wav, 3, false);
      ADD_FAILURE() << "taken";
    } catch (const ESoundTable& e) {
      EXPECT_NE(std::string(e.what()).find(b.told), std::string::npos) << e.what();
    }
    EXPECT_EQ(WriteLevelBytes(level, Game::TR1), before);
  }
  TR2_Nivel level = CueLevel(1);
  EXPECT_THROW(ImportWav(level, Game::TR1, Wav(1, 1, 22050, 8, pcm8), 7, false), ESoundTable);  // defined
  EXPECT_TRUE(ImportWav(level, Game::TR1, Wav(1, 1, 22050, 8, pcm8), 7, true).Replaced);
  // A WAV imported again over the sound it defined takes the old one's
  // place: the level is as after one import.
  const std::vector<uint8_t> importedOnce = WriteLevelBytes(level, Game::TR1);
  const SoundCopied over = ImportWav(level, Game::TR1, Wav(1, 1, 22050, 8, pcm8), 7, true);
  EXPECT_TRUE(over.Unchanged);
  EXPECT_EQ(over.Dropped.SampleBytes, over.BytesAppended);
  EXPECT_EQ(WriteLevelBytes(level, Game::TR1), importedOnce);
  TR2_Nivel tr2 = CueLevel(2);
  EXPECT_THROW(ImportWav(tr2, Game::TR2, Wav(1, 1, 22050, 8, pcm8), 3, false), ESoundTable);
}

// What a sound brought in adds, removing it takes away to the byte; what
// other sounds still use stays.
TEST(SoundTable, RemovesWhatOnlyTheRemovedSoundsUsed) {
  for (const Game game : {Game::TR1, Game::TR2, Game::TR3}) {
    SCOPED_TRACE(VersionOf(game));
    const TR2_Nivel source = CueLevel(VersionOf(game));
    TR2_Nivel level = CueLevel(VersionOf(game));
    const std::vector<uint8_t> before = WriteLevelBytes(level, game);
    // Sounds 0 and 1 no cue plays; 5 and 7 the cues play. A sound source
    // in a room that plays sound 0 keeps it off the list.
    EXPECT_EQ(UnusedSounds(level, game), (std::vector<int16_t>{0, 1}));
    TR2_Nivel placed = level;
    placed.SoundSources = Block(Bytes(16, 0));
    placed.NumSoundSources = 1;
    EXPECT_EQ(UnusedSounds(placed, game), (std::vector<int16_t>{1}));

    CopySound(source, level, game, 5, 3, false);
    ASSERT_EQ(UnusedSounds(level, game), (std::vector<int16_t>{0, 1, 3}));
    const int16_t three[] = {3};
    const SoundsRemoved removed = RemoveSounds(level, game, three);
    // TR2's and TR3's copy shares the bank numbers the level lists already.
    EXPECT_EQ(std::tie(removed.Sounds, removed.Records, removed.SampleIndices), std::make_tuple(1, 1, game == Game::TR1 ? 1 : 0));
    EXPECT_EQ(WriteLevelBytes(level, game), before);

    // A record another ID names stays, and so do its samples.
    CopySound(source, level, game, 5, 3, false);
    if (game == Game::TR1)
      level.SoundMapTR1[4] = level.SoundMapTR1[3];
    else
      level.SoundMapTR2[4] = level.SoundMapTR2[3];
    const std::vector<uint32_t> samples = SamplesOf(level, game, 4);
    EXPECT_EQ(RemoveSounds(level, game, three).Records, 0);
    EXPECT_FALSE(SoundDefined(level, game, 3));
    EXPECT_EQ(SamplesOf(level, game, 4), samples);

    // The samples before a removed one keep their place; those after it
    // move down with their indices.
    TR2_Nivel moved = CueLevel(VersionOf(game));
    CopySound(source, moved, game, 5, 3, false);
    CopySound(source, moved, game, 5, 9, false);
    const std::vector<uint32_t> nine = SamplesOf(moved, game, 9), five = SamplesOf(moved, game, 5);
    RemoveSounds(moved, game, three);
    EXPECT_EQ(SamplesOf(moved, game, 9), nine);
    EXPECT_EQ(SamplesOf(moved, game, 5), five);
    TR2_Nivel again;
    ReadLevelBytes(WriteLevelBytes(moved, game), game, again);
    EXPECT_EQ(SamplesOf(again, game, 9), nine);
    const int16_t nineOnly[] = {9};
    RemoveSounds(moved, game, nineOnly);
    EXPECT_EQ(WriteLevelBytes(moved, game), before);
  }
}

// Sounds 1 and 7 share a record whose sample lies inside sound 5's image
// (the fixture's offset 7): removing both drops the record and its index,
// and keeps those bytes, which 5 still plays.
TEST(SoundTable, SampleBytesAnotherSoundUsesStay) {
  TR2_Nivel level = CueLevel(1);
  const std::vector<uint32_t> five = SamplesOf(level, Game::TR1, 5);
  const size_t bytes = level.Samples.size();
  const int16_t sharing[] = {1, 7};
  const SoundsRemoved removed = RemoveSounds(level, Game::TR1, sharing);
  EXPECT_EQ(removed.Records, 1);
  EXPECT_EQ(removed.SampleBytes, 0u);
  EXPECT_EQ(level.Samples.size(), bytes);
  EXPECT_EQ(SamplesOf(level, Game::TR1, 5), five);
}

}  // namespace
