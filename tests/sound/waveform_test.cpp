#include "sound/waveform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/level_fixture.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// A RIFF/WAVE image of any PCM layout, its data chunk claiming dataSize.
std::vector<uint8_t> Pcm(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<uint8_t>& data, uint32_t dataSize) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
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

TEST(Waveform, WhatCannotBeDecodedSaysWhy) {
  std::string why;
  const Waveform w = DecodeWaveform(std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}, why);
  EXPECT_TRUE(w.Values.empty());
  EXPECT_FALSE(why.empty());
}

}  // namespace
