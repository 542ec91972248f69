#include "sound/sfx_index.h"

#include <algorithm>
#include <climits>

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

int16_t IndexSfxFile(SfxIndex& index, const std::string& path) {
  ClearFileAttributes(path);
  TZfile f;
  ZAssign(f, path);
  ZReset(f, 1);
  int16_t count = 0;
  SfxIndex scanned = IndexSfxImage(std::span<const uint8_t>(f.Data.data(), static_cast<size_t>(f.Size)), &count);
  scanned.Compressed = f.Compressed;
  ZClose(f, true);
  index = scanned;
  return count;
}

}  // namespace halvesk
