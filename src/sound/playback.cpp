#include "sound/playback.h"
#include "level/game_rules.h"

#include "level/embedded_data.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "anim/cue_list.h"
#include "level/zfile.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/audio_output.h"

namespace halvesk {
namespace {

// The length of the image at offset of a source of `available` bytes whose
// chunk size field reads `size`: S + 8, or expectedLength when the bank's
// index gives it. 0 when the source cannot supply it in full, so that a
// damaged size never allocates more than the source holds.
int64_t ImageLength(int64_t offset, int32_t size, int64_t expectedLength, uint64_t available) {
  const int64_t total = expectedLength >= 0 ? expectedLength : static_cast<int64_t>(size) + 8;
  if (size < 0 || total < 8 || static_cast<uint64_t>(offset + total) > available) return 0;
  return total;
}

// Reads the image at offset of the file at path; empty, with why, when the
// file cannot be opened or cannot supply the image. A plain file is read
// where the image lies; a container is read from its inflated data.
std::vector<uint8_t> ReadImage(const std::string& path, int64_t offset, int64_t expectedLength, std::string& why) {
  try {
    FileHandle file = OpenReadOnly(path);
    const uint64_t length = FileLength(file);
    auto pastTheEnd = [&](uint64_t size) {
      why = "its offset " + std::to_string(offset) + " lies past the end of " + path + " (" + std::to_string(size) + " bytes)";
      return std::vector<uint8_t>{};
    };
    auto cut = [&] {
      why = "its size runs past the end of " + path;
      return std::vector<uint8_t>{};
    };
    if (offset < 0) return pastTheEnd(length);
    uint8_t head[4] = {};
    if (length > 12 && ReadUpTo(file, 0, head, 4) == 4 && IsZlibContainer({head, 4}, length)) {
      file.Close();
      const std::vector<uint8_t> data = ReadFileImage(path);
      if (static_cast<uint64_t>(offset) + 8 > data.size()) return pastTheEnd(data.size());
      const int64_t total = ImageLength(offset, ReadI32LE(data.data() + offset + 4), expectedLength, data.size());
      if (total == 0) return cut();
      return std::vector<uint8_t>(data.begin() + offset, data.begin() + offset + total);
    }
    if (static_cast<uint64_t>(offset) + 8 > length) return pastTheEnd(length);
    uint8_t sizeBytes[4];
    ReadAt(file, static_cast<uint64_t>(offset) + 4, sizeBytes, 4);
    const int64_t total = ImageLength(offset, ReadI32LE(sizeBytes), expectedLength, length);
    if (total == 0) return cut();
    std::vector<uint8_t> image(static_cast<size_t>(total));
    ReadAt(file, static_cast<uint64_t>(offset), image.data(), image.size());
    return image;
  } catch (const std::exception& e) {
    // A sample that cannot be read is skipped; the next one follows.
    why = e.what();
    return {};
  }
}

// The image at offset x of the level's own samples, as long as its size
// field says; empty, with why, when the samples cannot supply it.
std::vector<uint8_t> LevelSampleImage(const TR2_Nivel& level, uint32_t x, std::string& why) {
  const Block& samples = level.Samples;
  if (uint64_t{x} + 8 > samples.size()) {
    why = "its offset " + std::to_string(x) + " lies past the level's samples (" + std::to_string(samples.size()) + " bytes)";
    return {};
  }
  const int64_t total = ImageLength(x, ReadI32LE(samples.data() + x + 4), -1, samples.size());
  if (total == 0) {
    why = "its size runs past the level's samples";
    return {};
  }
  return std::vector<uint8_t>(samples.begin() + x, samples.begin() + x + total);
}

// The sample images of soundId in play order, each read afresh from its
// file and handed to `each` before the next is read; false when the level
// has no such sound.
using SampleFn = std::function<void(int k, int samples, std::vector<uint8_t> image, std::string why)>;
bool ForEachSample(const PlaybackSources& s, int16_t soundId, const SampleFn& each) {
  const TR2_Nivel& level = s.Level;
  const std::optional<Game> game = GameOf(s.GameVersion);
  if (!game) return false;
  // A sound embedded for TRX plays as the engine plays it: from its own WAV
  // images (or the bank samples it names), whatever the classic tables say.
  if (const EmbeddedSound* e = EmbeddedSoundOf(level, soundId)) {
    const int samples = static_cast<int>(e->Samples.size());
    for (int k = 0; k < samples; ++k) {
      const EmbeddedSample& sample = e->Samples[static_cast<size_t>(k)];
      std::string why;
      std::vector<uint8_t> image;
      if (!sample.BankSample) {
        image.assign(sample.Wave.begin(), sample.Wave.end());
      } else if (s.SfxPath.empty()) {
        why = "no sound bank is open";
      } else {
        const SfxEntry entry = s.Index.Slot(static_cast<int>(std::min<uint32_t>(*sample.BankSample, INT32_MAX - 1)) + 1);
        if (entry.Length <= 0) why = "the sound bank has no sample " + std::to_string(*sample.BankSample);
        else image = ReadImage(s.SfxPath, entry.Start, entry.Length, why);
      }
      each(k, samples, std::move(image), std::move(why));
    }
    return true;
  }
  const int32_t d = SoundDetailsIndex(level, *game, soundId);
  if (d < 0) return false;
  const TR2_SoundDetails& details = level.SoundDetails[static_cast<size_t>(d)];
  const int samples = SampleCountOf(details);
  for (int k = 0; k < samples; ++k) {
    const uint32_t i = static_cast<uint32_t>(details.Sample) + static_cast<uint32_t>(k);
    if (i >= level.NumSampleIndices || i >= level.SampleIndices.size()) {
      each(k, samples, {}, "the level has no sample index " + std::to_string(i));
      break;
    }
    const uint32_t x = level.SampleIndices[i];
    std::string why;
    std::vector<uint8_t> image;
    if (s.GameVersion == 1 && !(level.Samples == level.SamplesInFile)) {
      // Samples brought in or removed since the file was written: the file
      // no longer holds them where the indices say, the level does.
      image = LevelSampleImage(level, x, why);
    } else if (s.GameVersion == 1) {
      // 64-bit: a base and an index near 2^31 must not wrap into a valid offset.
      image = ReadImage(s.LevelPath, int64_t{level.SamplesBase} + x, -1, why);
    } else if (s.SfxPath.empty()) {
      why = "no sound bank is open";
    } else {
      const int slot = static_cast<int>(std::min<uint32_t>(x, INT32_MAX - 1)) + 1;
      const SfxEntry entry = s.Index.Slot(slot);
      if (entry.Length <= 0) {
        why = "the sound bank has no sample " + std::to_string(x);
      } else {
        image = ReadImage(s.SfxPath, entry.Start, entry.Length, why);
      }
    }
    each(k, samples, std::move(image), std::move(why));
  }
  return true;
}

std::string Play(const std::vector<uint8_t>& image, std::string why, PlayMode mode = PlayMode::Wait) {
  if (image.empty()) return why;
  if (mode == PlayMode::Mix) return MixWaveImage(image).Why;
  return (mode == PlayMode::Start ? QueueWaveImage(image) : PlayWaveImage(image)).Why;
}

}  // namespace

std::vector<uint8_t> ReadBankSample(const std::string& sfxPath, const SfxIndex& index, uint32_t number, std::string& why) {
  const SfxEntry entry = index.Slot(static_cast<int>(std::min<uint32_t>(number, INT32_MAX - 1)) + 1);
  if (entry.Length <= 0) {
    why = "the sound bank has no sample " + std::to_string(number);
    return {};
  }
  return ReadImage(sfxPath, entry.Start, entry.Length, why);
}

bool PlaysFromBank(const TR2_Nivel& level, Game game, int16_t id) {
  if (!RulesOf(game).NeedsBank()) return false;
  if (const EmbeddedSound* e = EmbeddedSoundOf(level, id))
    return std::any_of(e->Samples.begin(), e->Samples.end(), [](const EmbeddedSample& s) { return s.BankSample.has_value(); });
  return true;
}

std::optional<std::vector<SampleRead>> ReadSoundSamples(const PlaybackSources& sources, int16_t soundId) {
  std::vector<SampleRead> reads;
  if (!ForEachSample(sources, soundId, [&](int, int, std::vector<uint8_t> image, std::string why) {
        reads.push_back({std::move(image), std::move(why)});
      }))
    return std::nullopt;
  return reads;
}

bool PlaySoundId(const PlaybackSources& s, int16_t soundId, PlayMode mode) {
  if (!GameOf(s.GameVersion)) return false;  // no level
  if (mode == PlayMode::Start) StopAudio();
  std::string skipped;
  bool mixed = false;
  const bool known = ForEachSample(s, soundId, [&](int k, int samples, std::vector<uint8_t> image, std::string why) {
    // A cue in time plays one sample of its sound, as the game picks one.
    if (mixed) return;
    why = Play(image, std::move(why), mode);
    mixed = mode == PlayMode::Mix && why.empty();
    if (why.empty()) return;
    skipped += "Sample " + std::to_string(k + 1) + " of " + std::to_string(samples) + " was skipped: " + why + ".\n";
  });
  // Cues played in time are heard or not, as in the game: no message stops
  // the animation (their own Play button tells what is wrong).
  if (mode == PlayMode::Mix) return known;
  if (!known) {
    ShowMessage("SoundID is not a valid Wav", "Ooops\u00A1", MsgIcon::None);
    return false;
  }
  if (!skipped.empty()) {
    skipped.pop_back();
    ShowMessage("Sound " + std::to_string(soundId) + " did not play in full.\n" + skipped, "Ooops\u00A1", MsgIcon::Warning);
  }
  return true;
}

}  // namespace halvesk
