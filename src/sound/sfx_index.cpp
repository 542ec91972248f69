#include "sound/sfx_index.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "level/zfile.h"
#include "platform/bytes.h"
#include "platform/files.h"

namespace halvesk {

SfxIndex IndexSfxImage(std::span<const uint8_t> bank, int16_t* count) {
  const int64_t length = static_cast<int64_t>(bank.size());
  SfxIndex scanned;
  // 64-bit offsets, so that a huge chunk size ends the scan instead of wrapping.
  int64_t p = 4;
  int k = 0;
  while (p < length) {
    if (k == kSfxSlots) break;
    if (length - p < 4) break;
    const int32_t size = ReadI32LE(bank.data() + p);
    if (size < 0) break;
    ++k;
    const int64_t start = p - 4;
    const int64_t end = p + size + 3;
    // An image reaching past the end of the file is still recorded, as the
    // last one; playback refuses what the file cannot supply.
    scanned.Slots[static_cast<size_t>(k)] = {static_cast<int32_t>(start),
                                             static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)),
                                             static_cast<int32_t>(std::min<int64_t>(end - start + 1, INT32_MAX))};
    p = end + 5;
  }
  if (count) *count = static_cast<int16_t>(k);
  return scanned;
}

bool LooksLikeSoundBank(std::span<const uint8_t> bank) {
  return bank.size() >= 12 && std::memcmp(bank.data(), "RIFF", 4) == 0 && std::memcmp(bank.data() + 8, "WAVE", 4) == 0;
}

int16_t IndexSfxFile(SfxIndex& index, const std::string& path) {
  // Opening a bank reads it and changes nothing about the file.
  const std::vector<uint8_t> bank = ReadFileImage(path);
  if (!LooksLikeSoundBank(bank))
    throw ENotASoundBank(path + " is not a sound bank: it does not begin with a RIFF/WAVE image, as MAIN.SFX does");
  int16_t count = 0;
  index = IndexSfxImage(bank, &count);
  return count;
}

}  // namespace halvesk
