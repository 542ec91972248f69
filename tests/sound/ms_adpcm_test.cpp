// MS-ADPCM decoded as the format defines it: each block's two header
// samples, then each 4-bit code predicted from the two samples before it,
// the step adapting; a WAV of it converted like any other.
#include "sound/ms_adpcm.h"

#include <gtest/gtest.h>

#include "sound/wave_convert.h"

using namespace halvesk;

namespace {

// A mono MS-ADPCM WAV of 11-byte blocks (10 frames each), its format chunk
// telling the frames a block but no predictors (the standard seven serve).
std::vector<uint8_t> AdpcmWav(const std::vector<std::vector<uint8_t>>& blocks) {
  std::vector<uint8_t> w;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { w.push_back(static_cast<uint8_t>(v)); w.push_back(static_cast<uint8_t>(v >> 8)); };
  size_t data = 0;
  for (const auto& b : blocks) data += b.size();
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  u32(static_cast<uint32_t>(4 + 8 + 20 + 8 + data));
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(20);
  u16(2);
  u16(1);
  u32(22050);
  u32(22050 * 11 / 10);
  u16(11);
  u16(4);
  u16(2);
  u16(10);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  u32(static_cast<uint32_t>(data));
  for (const auto& b : blocks) w.insert(w.end(), b.begin(), b.end());
  return w;
}

// A block's header: predictor, step, the newer sample, the older one.
std::vector<uint8_t> Block(uint8_t predictor, int16_t s1, int16_t s2, const std::vector<uint8_t>& codes) {
  std::vector<uint8_t> b = {predictor, 16, 0, static_cast<uint8_t>(s1), static_cast<uint8_t>(s1 >> 8), static_cast<uint8_t>(s2),
                            static_cast<uint8_t>(s2 >> 8)};
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

TEST(MsAdpcm, BlocksDecodeAsTheFormatDefinesThem) {
  const std::vector<uint8_t> wav = AdpcmWav({
      // Predictor 0 (the last sample): codes 1, 0, 0, 0, -1, 0, 7, 0; the
      // step stays 16 until code 7 grows it.
      Block(0, 100, 50, {0x10, 0x00, 0xF0, 0x70}),
      // Predictor 1 (twice the last less the one before): a straight line.
      Block(1, 100, 50, {0x00, 0x00, 0x00, 0x00}),
      // A last block cut short: the codes it holds.
      Block(0, -5, -7, {0x20}),
  });
  const WaveChunks w = ReadWaveChunks(wav);
  std::string why;
  const std::optional<std::vector<int16_t>> samples = DecodeMsAdpcm(w, why);
  ASSERT_TRUE(samples) << why;
  EXPECT_EQ(*samples, (std::vector<int16_t>{50, 100, 116, 116, 116, 116, 100, 100, 212, 212,  //
                                            50, 100, 150, 200, 250, 300, 350, 400, 450, 500,  //
                                            -7, -5, 27, 27}));

  // Converted to the games' PCM at the same rate: the decoded values.
  const ConvertedWave c = ConvertWave(wav, {22050, 16});
  EXPECT_EQ(c.From, "mono 22050 Hz 4-bit MS-ADPCM");
  const WaveChunks pcm = ReadWaveChunks(c.Image);
  ASSERT_EQ(pcm.Data.size(), samples->size() * 2);
  for (size_t i = 0; i < samples->size(); ++i)
    EXPECT_NEAR(static_cast<int16_t>(pcm.Data[2 * i] | pcm.Data[2 * i + 1] << 8), (*samples)[i], 1) << i;

  // Blocks too small for their header, or a predictor the file lacks.
  std::vector<uint8_t> small = wav;
  small[32] = 3;  // block align
  EXPECT_FALSE(DecodeMsAdpcm(ReadWaveChunks(small), why));
  EXPECT_THROW(ConvertWave(small, {22050, 16}), EWaveConvert);
  std::vector<uint8_t> predictor = AdpcmWav({Block(9, 0, 0, {0, 0, 0, 0})});
  EXPECT_FALSE(DecodeMsAdpcm(ReadWaveChunks(predictor), why));
  EXPECT_EQ(why, "a block names predictor 9 of 7");
}

}  // namespace
