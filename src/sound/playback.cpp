#include "sound/playback.h"

#include <array>
#include <vector>

#include "level/zfile.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "sound/audio_output.h"

namespace halvesk {
namespace {

// Reads the image at offset of the file at path: exactly S + 8 bytes, S being
// the chunk size at offset + 4. Returns an empty vector when the file cannot
// be opened or cannot supply the image; a damaged size never allocates more
// than the file holds. A container is read from its inflated data.
std::vector<uint8_t> ReadImage(const std::string& path, int64_t offset, int64_t expectedLength = -1) {
  try {
    FileHandle file = OpenReadOnly(path);
    const uint64_t length = FileLength(file);
    std::array<uint8_t, 4> tag{};
    if (length > 12 && ReadUpTo(file, 0, tag.data(), 4) == 4 && tag == std::array<uint8_t, 4>{'Z', 'L', 'I', 'B'}) {
      std::vector<uint8_t> bytes(length);
      ReadAt(file, 0, bytes.data(), bytes.size());
      std::vector<uint8_t> data = UnpackZlibContainer(bytes);
      if (offset < 0 || static_cast<uint64_t>(offset) + 8 > data.size()) return {};
      const uint8_t* p = data.data() + offset + 4;
      const auto size = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
      const int64_t total = expectedLength >= 0 ? expectedLength : static_cast<int64_t>(size) + 8;
      if (size < 0 || total < 8 || static_cast<uint64_t>(offset + total) > data.size()) return {};
      return std::vector<uint8_t>(data.begin() + offset, data.begin() + offset + total);
    }
    if (offset < 0 || static_cast<uint64_t>(offset) + 8 > length) return {};
    uint8_t sizeBytes[4];
    ReadAt(file, static_cast<uint64_t>(offset) + 4, sizeBytes, 4);
    const auto size = static_cast<int32_t>(sizeBytes[0] | sizeBytes[1] << 8 | sizeBytes[2] << 16 |
                                           static_cast<uint32_t>(sizeBytes[3]) << 24);
    const int64_t total = expectedLength >= 0 ? expectedLength : static_cast<int64_t>(size) + 8;
    if (size < 0 || total < 8 || static_cast<uint64_t>(offset + total) > length) return {};
    std::vector<uint8_t> image(static_cast<size_t>(total));
    ReadAt(file, static_cast<uint64_t>(offset), image.data(), image.size());
    return image;
  } catch (const std::exception&) {
    // A sample that cannot be read is skipped; the next one follows.
    return {};
  }
}

}  // namespace

void PlayLevelSample(const std::string& path, int32_t offset) {
  std::vector<uint8_t> image = ReadImage(path, offset);
  if (!image.empty()) PlayWaveImage(image);
}

void PlaySfxEntry(const std::string& path, const SfxIndex& index, int slot) {
  if (path.empty()) return;
  const SfxEntry entry = index.Slot(slot);
  if (entry.Length <= 0) return;
  std::vector<uint8_t> image = ReadImage(path, entry.Start, entry.Length);
  if (!image.empty()) PlayWaveImage(image);
}

bool PlaySoundId(const PlaybackSources& s, int16_t soundId) {
  const TR2_Nivel& level = s.Level;
  const int16_t* map;
  int mapSize;
  if (s.GameVersion == 1) {
    map = level.SoundMapTR1.data();
    mapSize = kSoundMapTR1Size;
  } else if (s.GameVersion == 2 || s.GameVersion == 3) {
    map = level.SoundMapTR2.data();
    mapSize = kSoundMapTR2Size;
  } else {
    return false;
  }
  const int d = soundId >= 0 && soundId < mapSize ? map[soundId] : -1;
  if (d < 0 || static_cast<uint32_t>(d) >= level.NumSoundDetails || static_cast<size_t>(d) >= level.SoundDetails.size()) {
    ShowMessage("SoundID is not a valid Wav", "Ooops\u00A1", MsgIcon::None);
    return false;
  }
  const TR2_SoundDetails& details = level.SoundDetails[static_cast<size_t>(d)];
  const int samples = (details.Characteristics & 0xFC) >> 2;
  for (int k = 0; k < samples; ++k) {
    const uint32_t i = static_cast<uint32_t>(details.Sample) + static_cast<uint32_t>(k);
    if (i >= level.NumSampleIndices || i >= level.SampleIndices.size()) break;
    const uint32_t x = level.SampleIndices[i];
    if (s.GameVersion == 1) {
      PlayLevelSample(s.LevelPath, static_cast<int32_t>(static_cast<int64_t>(level.SamplesBase) + x));
    } else {
      PlaySfxEntry(s.SfxPath, s.Index, static_cast<int>(x) + 1);
    }
  }
  return true;
}

}  // namespace halvesk
