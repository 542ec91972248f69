/*
 * Builds a level for cue tests by laying out a plain fixture level, reading it, replacing its
 * animations, commands, moveables and some sound map entries, and writing it back to bytes.
 * CueLevel reads those bytes again, and BusyState selects the animation that holds the cues.
 */
#include "support/cue_level.h"

#include <span>

#include "anim/cue_list.h"
#include "level/level_layout.h"
#include "support/level_fixture.h"

namespace halvesk::testing {

std::vector<uint8_t> CueLevelBytes(int game, int padding, const std::vector<uint8_t>& pcm) {
  LevelParts parts;
  if (game == 1) parts.Samples = WaveImage(pcm);
  TR2_Nivel level;
  ReadLevelBytes(LayOutLevel(game, parts).Bytes, *GameOf(game), level);

  // Each cue is three words: command 5, a level-wide frame, and a sound number with its flags in
  // the top two bits. Animation 122 starts at frame 1220, so 1219 lies just before it.
  const std::vector<int16_t> cues = {5, 1220, 0x4005, 5, 1222, 7, 5, 1219, int16_t(0x8005), 5, 1221, int16_t(0xC007)};
  level.Animations.clear();
  level.AnimCommands.clear();
  for (int a = 0; a < kCueLevelAnimations; ++a) {
    TR2_Animation an;
    an.FrameStart = static_cast<uint16_t>(10 * a);
    an.FrameEnd = static_cast<uint16_t>(10 * a + 9);
    // Taken before the block is appended, so it is the index of the block's first word. Animation
    // 122's is 3 without padding, otherwise padding itself, which must therefore fit 16 bits.
    an.AnimCommand = static_cast<uint16_t>(level.AnimCommands.size());
    if (a == 0) {
      std::vector<int16_t> block = padding ? std::vector<int16_t>(static_cast<size_t>(padding), 3) : std::vector<int16_t>{2, 10, 20};
      an.NumAnimCommands = static_cast<uint16_t>(padding ? padding : 1);
      level.AnimCommands.insert(level.AnimCommands.end(), block.begin(), block.end());
    } else if (a == kBusyAnimation) {
      an.NumAnimCommands = 4;
      level.AnimCommands.insert(level.AnimCommands.end(), cues.begin(), cues.end());
    }
    level.Animations.push_back(an);
  }
  level.NumAnimations = kCueLevelAnimations;
  level.NumAnimCommandWords = static_cast<uint32_t>(level.AnimCommands.size());

  level.Moveables.assign(4, TR2_Moveable{});
  const std::pair<uint32_t, uint16_t> moveables[] = {{0, 0}, {1, 120}, {450, 0xFFFF}, {2, 124}};
  for (size_t m = 0; m < 4; ++m) {
    level.Moveables[m].ObjectID = moveables[m].first;
    level.Moveables[m].Animation = moveables[m].second;
  }
  level.NumMoveables = 4;
  // The fixture already maps sounds 0 and 1 to details 0 and 1, so sounds 5 and 7 share those
  // details.
  std::span<int16_t> map = game == 1 ? std::span<int16_t>(level.SoundMapTR1) : std::span<int16_t>(level.SoundMapTR2);
  map[5] = 0;
  map[7] = 1;
  return WriteLevelBytes(level, *GameOf(game));
}

TR2_Nivel CueLevel(int game) {
  TR2_Nivel level;
  ReadLevelBytes(CueLevelBytes(game), *GameOf(game), level);
  return level;
}

EditorState BusyState(const TR2_Nivel& level) {
  EditorState state;
  SelectAnimation(level, state, 1, 3);
  return state;
}

}  // namespace halvesk::testing
