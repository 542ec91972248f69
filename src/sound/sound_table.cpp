#include "sound/sound_table.h"

#include <limits>
#include <string>
#include <vector>

#include "anim/cue_list.h"

namespace halvesk {
namespace {

int16_t& MapEntry(TR2_Nivel& level, Game game, int16_t id) {
  return game == Game::TR1 ? level.SoundMapTR1[static_cast<size_t>(id)] : level.SoundMapTR2[static_cast<size_t>(id)];
}

uint32_t LittleWord(const Block& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The bytes of the TR1 sample at offset: its RIFF image, as long as its
// header says (within the samples), or else up to the next sample's offset.
std::pair<size_t, size_t> SampleSpan(const TR2_Nivel& level, uint32_t offset) {
  const size_t total = level.Samples.size();
  if (offset >= total) throw ESoundTable("a sample of the sound lies outside the level's samples");
  if (total - offset >= 8 && level.Samples[offset] == 'R' && level.Samples[offset + 1] == 'I' && level.Samples[offset + 2] == 'F' &&
      level.Samples[offset + 3] == 'F') {
    const uint64_t length = uint64_t{LittleWord(level.Samples, offset + 4)} + 8;
    if (length <= total - offset) return {offset, static_cast<size_t>(length)};
  }
  size_t next = total;
  for (const uint32_t o : level.SampleIndices)
    if (o > offset && o < next) next = o;
  return {offset, next - offset};
}

}  // namespace

SoundCopied CopySound(const TR2_Nivel& from, TR2_Nivel& to, Game game, int16_t sound, int16_t as, bool replace) {
  if (!SoundDefined(from, game, sound)) throw ESoundTable("sound " + std::to_string(sound) + " is not defined in the level it is copied from");
  if (!SoundIdInRange(game, as))
    throw ESoundTable("sound " + std::to_string(as) + " is outside the game's sound IDs (0 to " + std::to_string(SoundIdCount(game) - 1) + ")");
  SoundCopied done;
  done.Replaced = SoundDefined(to, game, as);
  if (done.Replaced && !replace)
    throw ESoundTable("sound " + std::to_string(as) + " is defined in the level already; replacing its definition must be asked for");
  const TR2_SoundDetails& source = from.SoundDetails[static_cast<size_t>(SoundDetailsIndex(from, game, sound))];
  const int count = SampleCountOf(source);
  if (source.Sample + static_cast<size_t>(count) > from.SampleIndices.size())
    throw ESoundTable("sound " + std::to_string(sound) + " names sample indices past the level's");
  // The new record's first index, and the record's own number in the map,
  // must fit their 16-bit fields.
  if (to.NumSampleIndices + static_cast<uint64_t>(count) > std::numeric_limits<uint16_t>::max())
    throw ESoundTable("the level's sample indices would pass 65535");
  if (to.NumSoundDetails >= static_cast<uint32_t>(std::numeric_limits<int16_t>::max()))
    throw ESoundTable("the level's sound details would pass 32767");

  std::vector<uint32_t> indices;
  std::vector<uint8_t> appended;
  if (game == Game::TR1) {
    for (int k = 0; k < count; ++k) {
      const auto [at, length] = SampleSpan(from, from.SampleIndices[source.Sample + static_cast<size_t>(k)]);
      const uint64_t offset = uint64_t{to.Samples.size()} + appended.size();
      if (offset + length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw ESoundTable("the level's samples would pass 2 GiB");
      indices.push_back(static_cast<uint32_t>(offset));
      appended.insert(appended.end(), from.Samples.begin() + at, from.Samples.begin() + at + length);
    }
  } else {
    for (int k = 0; k < count; ++k) indices.push_back(from.SampleIndices[source.Sample + static_cast<size_t>(k)]);
  }

  // Nothing has changed so far; from here every step succeeds.
  TR2_SoundDetails record = source;
  record.Sample = static_cast<uint16_t>(to.NumSampleIndices);
  to.SampleIndices.resize(to.NumSampleIndices);
  to.SampleIndices.insert(to.SampleIndices.end(), indices.begin(), indices.end());
  to.NumSampleIndices = static_cast<uint32_t>(to.SampleIndices.size());
  to.SoundDetails.resize(to.NumSoundDetails);
  to.SoundDetails.push_back(record);
  MapEntry(to, game, as) = static_cast<int16_t>(to.NumSoundDetails);
  to.NumSoundDetails = static_cast<uint32_t>(to.SoundDetails.size());
  if (!appended.empty()) {
    Bytes samples(to.Samples.begin(), to.Samples.end());
    samples.insert(samples.end(), appended.begin(), appended.end());
    to.Samples = Block(samples);
    to.NumSamples = static_cast<uint32_t>(samples.size());
  }
  done.Samples = count;
  done.BytesAppended = appended.size();
  return done;
}

}  // namespace halvesk
