#include "level/level_io.h"

#include <span>

#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace halvesk {

int LoadLevel(TR2_Nivel& level, const std::string& path) {
  ClearFileAttributes(path);
  TZfile f;
  ZAssign(f, path);
  ZReset(f, 1);

  std::span<const uint8_t> image(f.Data.data(), static_cast<size_t>(f.Size));
  VersionVerdict verdict;
  TR2_Nivel work;
  try {
    const uint32_t word = VersionWordOf(image);
    verdict = ClassifyVersion(word);
    if (verdict.GameVersion < 0) {
      ZClose(f, false);
      level.Version = word;
      ShowMessage(verdict.Text, verdict.Caption, verdict.Icon);
      return -1;
    }
    // Parse into a copy so that a file that ends early changes nothing.
    work = level;
    ReadLevelBytes(image, verdict.GameVersion, work);
  } catch (...) {
    ZClose(f, false);
    throw;
  }
  ZClose(f, true);
  level = std::move(work);
  return verdict.GameVersion;
}

void SaveLevel(const TR2_Nivel& level, const std::string& path, int gameVersion) {
  std::vector<uint8_t> bytes = WriteLevelBytes(level, gameVersion);
  TZfile f;
  ZAssign(f, path);
  ZRewrite(f, 1);
  try {
    ZBlockWrite(f, bytes.data(), static_cast<int32_t>(bytes.size()));
  } catch (...) {
    ZClose(f, false);
    throw;
  }
  ZClose(f, true);
}

}  // namespace halvesk
