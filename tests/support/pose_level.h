// A small level of two meshes on one tree and its keyframes, in each
// game's encodings, for the tests of the pose and its exports.
#pragma once

#include <cstdint>
#include <vector>

#include "level/level.h"

namespace halvesk::testing {

// Little-endian words and double words, as a level stores them.
struct Words {
  std::vector<uint8_t> Bytes;
  Words& W(int v) {
    Bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    Bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    return *this;
  }
  Words& D(int32_t v) { return W(v & 0xFFFF).W((v >> 16) & 0xFFFF); }
};

// Two meshes: mesh 0 with a vertex at (100, 0, 0), mesh 1 with one at
// (0, 0, 100), hung 200 units above mesh 0 (pushing its placement). Keyframe
// k turns mesh 0 by a quarter turn about Y (k = 0) or not at all (k = 1) and
// mesh 1 a quarter turn about X, in the game's own encodings.
TR2_Nivel TwoMeshLevel(Game game, int keys = 1, int rate = 1);

}  // namespace halvesk::testing
