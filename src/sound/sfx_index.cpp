#include "sound/sfx_index.h"

#include <algorithm>
#include <climits>

#include "level/zfile.h"
#include "platform/files.h"

namespace halvesk {

int16_t IndexSfxFile(SfxIndex& index, const std::string& path) {
  ClearFileAttributes(path);
  TZfile f;
  ZAssign(f, path);
  ZReset(f, 1);
  const int64_t length = ZFileSize(f);

  SfxIndex scanned;
  scanned.Compressed = f.Compressed;
  // 64-bit offsets, so that a huge chunk size ends the scan instead of wrapping.
  int64_t p = 4;
  int k = 0;
  while (p < length) {
    if (k == kSfxSlots) break;
    if (length - p < 4) break;
    ZSeek(f, static_cast<int32_t>(p));
    uint8_t b[4] = {0, 0, 0, 0};
    ZBlockRead(f, b, 4);
    const auto size = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    if (size < 0) break;
    ++k;
    const int64_t start = p - 4;
    const int64_t end = p + size + 3;
    // An image reaching past the end of the file is still recorded, as the
    // last one; offsets past 2 GiB cannot lie in a bank the buffer can hold.
    scanned.Slots[static_cast<size_t>(k)] = {static_cast<int32_t>(start),
                                             static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)),
                                             static_cast<int32_t>(std::min<int64_t>(end - start + 1, INT32_MAX))};
    p = end + 5;
  }
  ZClose(f, true);
  index = scanned;
  return static_cast<int16_t>(k);
}

}  // namespace halvesk
