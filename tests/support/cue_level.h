// A level with moveables, animations and cues laid out for the front ends'
// tests, built through the core from a fixture-writer level.
#pragma once

#include <cstdint>
#include <vector>

#include "anim/sound_commands.h"
#include "level/level.h"

namespace halvesk::testing {

constexpr int kCueLevelAnimations = 130;
constexpr int kBusyAnimation = 122;  // the third animation of moveable 1

// Four moveables: Lara (animations 0-119), moveable 1 (ID 1) whose first
// animation is 120 and which owns four, one with an ID past the catalogue
// and no animations, and moveable 3 (ID 2) owning 124-129. Animation k spans
// frames 10k to 10k+9. Animation 122 holds four cues: sound 5 on land at its
// first frame, sound 7 at its third, sound 5 in water one frame before its
// start, and sound 7 with both flags at its second. Sounds 0, 1, 5 and 7 are
// defined. `padding` one-word commands in animation 0 push the later blocks
// up to the edge of the 16-bit index. TR1 levels carry one sample, of the
// 8-bit PCM bytes `pcm` (by default 1, 2, 3, 4).
std::vector<uint8_t> CueLevelBytes(int game, int padding = 0, const std::vector<uint8_t>& pcm = {1, 2, 3, 4});

// That level read.
TR2_Nivel CueLevel(int game);
// Moveable 1's third animation (level-wide kBusyAnimation) chosen in
// level, its commands collected, for an edit.
EditorState BusyState(const TR2_Nivel& level);

}  // namespace halvesk::testing
