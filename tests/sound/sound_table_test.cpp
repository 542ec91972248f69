// A sound brought from one level into another of the same game: the sound
// details record and sample indices it gains, TR1's sample bytes appended
// with their offsets rebased, and the refusals that leave the level as it
// was.
#include "sound/sound_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "anim/cue_list.h"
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

    // Replacing a definition is asked for; the old record stays.
    const uint32_t records = to.NumSoundDetails;
    EXPECT_TRUE(CopySound(from, to, game, 5, 7, true).Replaced);
    EXPECT_EQ(to.NumSoundDetails, records + 1);
    EXPECT_EQ(SamplesOf(to, game, 7), SamplesOf(from, game, 5));
  }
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

}  // namespace
