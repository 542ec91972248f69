/*
 * Checks waveform decoding and sample lengths against RIFF/WAVE images built in memory. Pcm builds
 * an image from the layout the caller picks, and the length test patches or cuts such images to
 * get odd headers. DecodeWaveform and WaveSeconds each run through a table of named cases, and the
 * length test then compares the two on samples of real TR1 levels where there are some.
 */
#include "sound/waveform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "level/level_io.h"
#include "sound/sound_table.h"
#include "sound/wave_chunks.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// A RIFF/WAVE image of any PCM layout, its data chunk claiming dataSize.
std::vector<uint8_t> Pcm(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<uint8_t>& data, uint32_t dataSize) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  // The header is a fixed 44 bytes and the length test patches it by offset: format word at 20,
  // byte rate at 28, data chunk header at 36. The RIFF size is 36 + dataSize because it leaves out
  // its own first 8 bytes.
  tag("RIFF"); u32(36 + dataSize); tag("WAVE");
  tag("fmt "); u32(16); u16(1); u16(channels); u32(rate); u32(rate * channels * bits / 8); u16(static_cast<uint16_t>(channels * bits / 8)); u16(bits);
  tag("data"); u32(dataSize);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(Waveform, DecodesThePcmLayoutsOfTheGames) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    std::vector<int16_t> values;
    int rate;
  };
  // 8-bit samples are unsigned around 128, so each becomes (byte - 128) * 256: 255 gives 32512 and
  // 0 gives -32768. 16-bit ones are little-endian and unscaled. The image claiming 1000 bytes
  // holds two, and two values are expected, with no error text.
  const Case cases[] = {
      {"8-bit mono", Pcm(1, 8, 22050, {128, 255, 0}, 3), {0, 127 * 256, -128 * 256}, 22050},
      {"16-bit mono", Pcm(1, 16, 11025, {0x34, 0x12, 0xFF, 0xFF}, 4), {0x1234, -1}, 11025},
      {"16-bit stereo keeps the first channel", Pcm(2, 16, 44100, {1, 0, 9, 9, 2, 0, 9, 9}, 8), {1, 2}, 44100},
      {"a data chunk claiming more than is there", Pcm(1, 8, 22050, {128, 129}, 1000), {0, 256}, 22050},
      {"the fixture writer's image", WaveImage({1, 2, 3, 4}), {(1 - 128) * 256, (2 - 128) * 256, (3 - 128) * 256, (4 - 128) * 256}, 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const Waveform w = DecodeWaveform(c.image, why);
    EXPECT_EQ(why, "");
    EXPECT_EQ(w.Values, c.values);
    EXPECT_EQ(w.Rate, c.rate);
  }
}

// How long a sample plays is its frames at its rate: the Sounds tab's
// length is the waveform's, even where a header tells a wrong byte rate
// (some samples of the shipped TR1 levels tell twice theirs).
TEST(Waveform, LengthIsTheFramesAtTheRate) {
  auto withByteRate = [](std::vector<uint8_t> image, uint32_t byteRate) {
    for (int i = 0; i < 4; ++i) image[28 + static_cast<size_t>(i)] = static_cast<uint8_t>(byteRate >> (8 * i));
    return image;
  };
  auto withFormat = [](std::vector<uint8_t> image, uint16_t format) {
    image[20] = static_cast<uint8_t>(format), image[21] = static_cast<uint8_t>(format >> 8);
    return image;
  };
  const std::vector<uint8_t> second(22050, 128);
  // With no data the image ends in the data chunk's 8-byte header, so the cut leaves 36 bytes,
  // ending with the format chunk.
  std::vector<uint8_t> noData = Pcm(1, 8, 22050, {}, 0);
  noData.resize(noData.size() - 8);  // the data chunk's header gone
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    double seconds;
  };
  // Frames are the bytes present over the bytes per frame: 44100 bytes of 16-bit stereo make 11025
  // frames, one second at 11025. For a format word other than 1 the byte rate decides: 22050 /
  // 11025 is 2.
  const Case cases[] = {
      {"8-bit mono", Pcm(1, 8, 22050, second, 22050), 1.0},
      {"a byte rate told twice over", withByteRate(Pcm(1, 8, 22050, second, 22050), 44100), 1.0},
      {"16-bit stereo", Pcm(2, 16, 11025, std::vector<uint8_t>(44100, 0), 44100), 1.0},
      {"a data chunk claiming more than is there", Pcm(1, 8, 22050, second, 44100), 1.0},
      {"another format plays at its byte rate", withFormat(withByteRate(Pcm(1, 8, 22050, second, 22050), 11025), 0x11), 2.0},
      {"no sound data", noData, 0.0},
      {"no WAV image", std::vector<uint8_t>(60, 'x'), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(WaveSeconds(c.image), c.seconds);
  }

  // Every sample of the real TR1 levels: the length told is the one drawn.
  int samples = 0;
  for (const std::string& path : RealLevels()) {
    const LevelFile file = ReadLevelFile(path);
    if (file.Layout != Game::TR1) continue;
    const TR2_Nivel& level = file.Level;
    SCOPED_TRACE(path);
    for (const SoundFacts& f : DescribeSounds(level, Game::TR1))
      for (size_t k = 0; k < f.SampleIndices.size(); ++k) {
        // SampleIndices serve here as byte offsets into the level's sample block. The span owns
        // nothing, so it holds only while file lives.
        const std::span<const uint8_t> image(level.Samples.data() + f.SampleIndices[k], f.SampleBytes[k]);
        std::string why;
        EXPECT_NEAR(f.SampleSeconds[k], DecodeWaveform(image, why).Seconds(), 1e-9) << "sound " << f.Sound;
        ++samples;
      }
  }
  // The skip comes last so that the table above still runs where there are no levels.
  if (samples == 0) GTEST_SKIP() << "no real TR1 levels in " << HALVESK_LEVELS_DIR;
}

TEST(Waveform, WhatCannotBeDecodedSaysWhy) {
  std::string why;
  const Waveform w = DecodeWaveform(std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}, why);
  EXPECT_TRUE(w.Values.empty());
  EXPECT_FALSE(why.empty());
}

}  // namespace
