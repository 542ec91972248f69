// Checking a level file: read it as the editor reads it and write it back
// in memory, comparing byte for byte. What `halvesk-cli check` reports for
// each file, and what a whole game's check builds on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/level.h"

namespace halvesk {

struct LevelCheck {
  enum class Result { Ok, Differs, Refused };
  Result What = Result::Refused;
  int GameVersion = 0;      // with Ok and Differs: 1, 2 or 3
  size_t At = 0;            // with Differs: the first byte that is not the same
  std::string Message;      // with Refused: why, without the file's name
};

// Checks the level at path. buffer and scratch are reused from one file to
// the next (a check of many levels allocates once); any error reading the
// file is a Refused answer, never raised.
LevelCheck CheckLevelFile(const std::string& path, std::vector<uint8_t>& buffer, TR2_Nivel& scratch);

// The level files directly in folder (named .phd, .tr2 or .tub, in any
// case; a ZLIB container is named as the level it holds), as paths, in
// byte order of their names: a game's levels, as its folder holds them.
std::vector<std::string> LevelFilesIn(const std::string& folder);

}  // namespace halvesk
