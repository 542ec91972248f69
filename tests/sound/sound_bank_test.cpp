// The sound bank read whole: its chain of images, each described, the
// chain's damage found where it is, and the samples a level's sounds use.
#include "sound/sound_bank.h"

#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "sound/sfx_index.h"
#include "sound/wave_convert.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& images) {
  std::vector<uint8_t> bank;
  for (const auto& i : images) bank.insert(bank.end(), i.begin(), i.end());
  return bank;
}

// An image whose format chunk tells another encoding (MS-ADPCM, stereo).
std::vector<uint8_t> AdpcmImage() {
  std::vector<uint8_t> image = WaveImage(std::vector<uint8_t>(64, 1), 11025);
  image[20] = 2;  // format tag
  image[22] = 2;  // channels
  image[34] = 4;  // bits
  return image;
}

TEST(SoundBank, EveryImageDescribedInTheChain) {
  const std::vector<uint8_t> bank = Joined({WaveImage({1, 2, 3, 4}), AdpcmImage(), WaveImage(std::vector<uint8_t>(22050, 128))});
  const BankChain chain = ReadBankChain(bank);
  EXPECT_TRUE(chain.Damage.empty()) << chain.Damage;
  ASSERT_EQ(chain.Samples.size(), 3u);
  EXPECT_EQ(FormatText(chain.Samples[0]), "mono 22050 Hz 8-bit PCM");
  EXPECT_EQ(FormatText(chain.Samples[1]), "stereo 11025 Hz 4-bit MS-ADPCM");
  EXPECT_DOUBLE_EQ(chain.Samples[2].Seconds, 1.0);
  uint64_t at = 0;
  for (const BankSample& s : chain.Samples) {
    EXPECT_EQ(s.Start, at);
    EXPECT_TRUE(s.Problem.empty()) << s.Problem;
    at += s.Size;
  }
  EXPECT_EQ(at, bank.size());
  EXPECT_EQ(EncodingName(0x55), "format 0x0055");

  // The index the player reads is the same chain's images.
  const SfxIndex index = IndexSfxImage(bank);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(index.Slot(static_cast<int>(k) + 1).Start, static_cast<int32_t>(chain.Samples[k].Start));
}

TEST(SoundBank, DamageIsFoundWhereItIs) {
  struct Case {
    const char* What;
    std::vector<uint8_t> Bank;
    size_t Samples;
    std::string Damage;
  };
  std::vector<uint8_t> junk = Joined({WaveImage({1, 2}), std::vector<uint8_t>{'J', 'U', 'N', 'K', 4, 0, 0, 0, 1, 2, 3, 4}});
  std::vector<uint8_t> cut = Joined({WaveImage({1, 2}), WaveImage(std::vector<uint8_t>(100, 7))});
  cut.resize(cut.size() - 40);
  const Case cases[] = {
      {"no bank at all", {'n', 'o', 'p', 'e', 0, 0, 0, 0, 0, 0, 0, 0}, 0, "it does not begin with a RIFF/WAVE image"},
      {"an image that is no RIFF/WAVE image", junk, 2, "sample 1 at byte 46: no RIFF/WAVE image begins here"},
      // The last image cut short is no damage before the end: it is told
      // on the sample.
      {"the last image cut short", cut, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const BankChain chain = ReadBankChain(c.Bank);
    EXPECT_EQ(chain.Samples.size(), c.Samples);
    EXPECT_EQ(chain.Damage, c.Damage);
  }
  EXPECT_EQ(ReadBankChain(cut).Samples[1].Problem.rfind("the image runs past the bank's end", 0), 0u);

  // The games read a 44-byte header and the data padded to an even length:
  // an image with another chunk before its data, or an odd length its
  // header does not pad, stops or misleads their loading from there on.
  std::vector<uint8_t> listed = WaveImage({1, 2, 3, 4});
  listed.insert(listed.begin() + 36, {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'});
  listed[4] += 12;
  const BankChain withList = ReadBankChain(Joined({listed, WaveImage({5, 6})}));
  ASSERT_EQ(withList.Samples.size(), 2u);
  EXPECT_NE(withList.Damage.find("the game stops loading MAIN.SFX here"), std::string::npos) << withList.Damage;
  const BankChain odd = ReadBankChain(Joined({WaveImage({1, 2, 3}), WaveImage({5, 6})}));
  EXPECT_NE(odd.Damage.find("the game reads 48 bytes for it where its header tells 47"), std::string::npos) << odd.Damage;
}

TEST(SoundBank, ASampleReplacedLeavesEveryOtherImageAsItWas) {
  const std::vector<uint8_t> a = WaveImage({1, 2}), b = WaveImage({3, 4, 5, 6}), c = WaveImage({7, 8});
  const std::vector<uint8_t> bank = Joined({a, b, c}), image = WaveImage({9, 9, 9, 9, 9, 9});
  const BankChain chain = ReadBankChain(bank);
  std::vector<uint8_t> written;
  for (const std::span<const uint8_t> piece : BankWithSample(bank, chain, 1, image)) written.insert(written.end(), piece.begin(), piece.end());
  EXPECT_EQ(written, Joined({a, image, c}));
  EXPECT_THROW(BankWithSample(bank, chain, 3, image), Exception);
  // Where the chain is damaged before the sample, its place is not known.
  const std::vector<uint8_t> odd = Joined({WaveImage({1, 2, 3}), b});
  EXPECT_THROW(BankWithSample(odd, ReadBankChain(odd), 1, image), Exception);
  EXPECT_EQ(CommonFormatOf(chain).Bits, 8);
  EXPECT_EQ(CommonFormatOf(chain).Rate, 22050u);
}

TEST(SoundBank, TheSamplesALevelsSoundsPlay) {
  // The cue level's sounds 0 and 5 play sample index 0 (bank sample 0),
  // sounds 1 and 7 index 1 (bank sample 7).
  const auto used = BankSamplesUsed(CueLevel(2), Game::TR2);
  EXPECT_EQ(used, (std::map<uint32_t, std::vector<int16_t>>{{0, {0, 5}}, {7, {1, 7}}}));
  EXPECT_TRUE(BankSamplesUsed(CueLevel(1), Game::TR1).empty()) << "TR1 levels hold their own samples";
}

}  // namespace
