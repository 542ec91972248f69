// A WAV brought to what the games play: channels averaged, the rate
// changed by resampling (a tone keeps its loudness, not every other
// sample), the bits and the layout the games read.
#include "sound/wave_convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/bytes.h"
#include "sound/wave_chunks.h"

using namespace halvesk;

namespace {

// A 16-bit PCM WAV of these frames (each a row of channel values), with a
// LIST chunk before its data as editors write one.
std::vector<uint8_t> Wav16(uint32_t rate, const std::vector<std::vector<int16_t>>& frames) {
  std::vector<uint8_t> w;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { w.push_back(static_cast<uint8_t>(v)); w.push_back(static_cast<uint8_t>(v >> 8)); };
  const uint16_t channels = static_cast<uint16_t>(frames.empty() ? 1 : frames[0].size());
  const uint32_t data = static_cast<uint32_t>(frames.size() * channels * 2);
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  u32(36 + 12 + data);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  w.insert(w.end(), {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'});
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  u32(data);
  for (const auto& f : frames)
    for (const int16_t v : f) u16(static_cast<uint16_t>(v));
  return w;
}

TEST(WaveConvert, ChannelsAveragedBitsAndLayoutAsTheGamesRead) {
  const ConvertedWave c = ConvertWave(Wav16(22050, {{1000, 3000}, {-2000, 0}, {32767, 32767}}), {22050, 16});
  EXPECT_EQ(c.From, "stereo 22050 Hz 16-bit PCM");
  EXPECT_EQ(c.To, "mono 22050 Hz 16-bit PCM");
  ASSERT_EQ(c.Image.size(), 44u + 6u);  // the LIST chunk left out
  EXPECT_EQ(std::string(c.Image.begin() + 36, c.Image.begin() + 40), "data");
  const WaveChunks w = ReadWaveChunks(c.Image);
  EXPECT_EQ(static_cast<int16_t>(ReadU16LE(w.Data.data())), 2000);
  EXPECT_EQ(static_cast<int16_t>(ReadU16LE(w.Data.data() + 2)), -1000);
  EXPECT_EQ(static_cast<int16_t>(ReadU16LE(w.Data.data() + 4)), 32766);

  // 8 bits, unsigned as WAV holds them; an odd length padded.
  const ConvertedWave eight = ConvertWave(Wav16(22050, {{0}, {-32768}, {16384}}), {22050, 8});
  EXPECT_EQ(eight.To, "mono 22050 Hz 8-bit PCM");
  const WaveChunks e = ReadWaveChunks(eight.Image);
  ASSERT_EQ(e.Data.size(), 3u);
  EXPECT_EQ(e.Data[0], 128);
  EXPECT_EQ(e.Data[1], 1);
  EXPECT_EQ(e.Data[2], 192);
  EXPECT_EQ(eight.Image.size(), 48u);
}

// Sound in the target's format already keeps every value: only the other
// chunks go.
TEST(WaveConvert, SoundInTheTargetsFormatIsTakenByteForByte) {
  const std::vector<std::vector<int16_t>> frames = {{32767}, {-32768}, {-1}, {12345}};
  const std::vector<uint8_t> wav = Wav16(22050, frames);
  const ConvertedWave c = ConvertWave(wav, {22050, 16});
  EXPECT_EQ(c.From, c.To);
  ASSERT_EQ(c.Image.size(), 44u + 8u);
  EXPECT_TRUE(std::equal(c.Image.begin() + 44, c.Image.end(), wav.end() - 8));
}

TEST(WaveConvert, ARateIsChangedByResamplingNotByDropping) {
  // A 1 kHz tone at 44100 Hz, half a second, brought to 22050 Hz: half the
  // frames, and the same loudness (dropping every other sample would keep
  // it too, but a 15 kHz tone would not come through as aliasing noise).
  std::vector<std::vector<int16_t>> tone, high;
  for (int i = 0; i < 22050; ++i) {
    tone.push_back({static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 1000 * i / 44100.0)))});
    high.push_back({static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 15000 * i / 44100.0)))});
  }
  auto rms = [](const ConvertedWave& c) {
    const WaveChunks w = ReadWaveChunks(c.Image);
    double sum = 0;
    const size_t n = w.Data.size() / 2;
    for (size_t i = 1000; i + 1000 < n; ++i) {
      const double v = static_cast<int16_t>(ReadU16LE(w.Data.data() + 2 * i));
      sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(n - 2000));
  };
  const ConvertedWave low = ConvertWave(Wav16(44100, tone), {22050, 16});
  EXPECT_NEAR(static_cast<double>(ReadWaveChunks(low.Image).Data.size()) / 2, 11025, 2);
  EXPECT_NEAR(rms(low), 16000 / std::sqrt(2.0), 300);
  // Above the new rate's half: filtered out, not folded back in.
  EXPECT_LT(rms(ConvertWave(Wav16(44100, high), {22050, 16})), 500);
}

TEST(WaveConvert, WhatCannotBeDecodedIsRefusedNamingIt) {
  std::vector<uint8_t> adpcm = Wav16(22050, {{1}, {2}});
  adpcm[20] = 2;  // MS-ADPCM
  try {
    ConvertWave(adpcm, {});
    ADD_FAILURE() << "taken";
  } catch (const EWaveConvert& e) {
    EXPECT_NE(std::string(e.what()).find("mono 22050 Hz 16-bit MS-ADPCM, which cannot be decoded"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ConvertWave(std::vector<uint8_t>(50, 'x'), {}), EWaveConvert);
}

}  // namespace
