// A level file read into a record as the editor's open reads it: the file
// only read, a ZLIB container inflated.
#pragma once

#include <string>
#include <utility>

#include "level/level_io.h"

namespace halvesk::testing {

// The level's game, 1 to 3, or -1 for a file that is no level of the three
// games (level then left as it was). File errors and files that end early
// raise, naming the file, and leave level as it was.
inline int ReadLevelInto(TR2_Nivel& level, const std::string& path) {
  LevelFile file = ReadLevelFile(path);
  if (!file.Layout) return -1;
  level = std::move(file.Level);
  return static_cast<int>(*file.Layout);
}

}  // namespace halvesk::testing
