#include "sound/playback.h"

#include <vector>

#include "level/zfile.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "sound/audio_output.h"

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

// Reads the image at offset of the file at path; empty when the file cannot
// be opened or cannot supply the image. A plain file is read where the image
// lies; a container is read from its inflated data.
std::vector<uint8_t> ReadImage(const std::string& path, int64_t offset, int64_t expectedLength = -1) {
  try {
    FileHandle file = OpenReadOnly(path);
    const uint64_t length = FileLength(file);
    if (offset < 0) return {};
    uint8_t head[4] = {};
    if (length > 12 && ReadUpTo(file, 0, head, 4) == 4 && IsZlibContainer({head, 4}, length)) {
      file.Close();
      const std::vector<uint8_t> data = ReadFileImage(path);
      if (static_cast<uint64_t>(offset) + 8 > data.size()) return {};
      const int64_t total = ImageLength(offset, ReadI32LE(data.data() + offset + 4), expectedLength, data.size());
      if (total == 0) return {};
      return std::vector<uint8_t>(data.begin() + offset, data.begin() + offset + total);
    }
    if (static_cast<uint64_t>(offset) + 8 > length) return {};
    uint8_t sizeBytes[4];
    ReadAt(file, static_cast<uint64_t>(offset) + 4, sizeBytes, 4);
    const int64_t total = ImageLength(offset, ReadI32LE(sizeBytes), expectedLength, length);
    if (total == 0) return {};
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
