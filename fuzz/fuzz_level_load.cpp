// The level loader over any bytes, plain or in a ZLIB container: it either
// refuses them with one of its errors, or reads a level that writes back to
// exactly the bytes it came from and whose cues can all be listed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "anim/sound_commands.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/errors.h"

using namespace halvesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::vector<uint8_t> image;
  try {
    if (IsZlibContainer(bytes)) {
      image = UnpackZlibContainer(bytes);
      bytes = image;
    }
    const VersionVerdict verdict = ClassifyVersion(VersionWordOf(bytes));
    if (!verdict.Layout) return 0;
    TR2_Nivel level;
    ReadLevelBytes(bytes, *verdict.Layout, level);
    const std::vector<uint8_t> back = WriteLevelBytes(level, *verdict.Layout);
    if (back.size() != bytes.size() || std::memcmp(back.data(), bytes.data(), bytes.size()) != 0) std::abort();
    EditorState state;
    for (uint32_t m = 0; m < level.NumMoveables; ++m) AnimationCountOf(level, static_cast<int32_t>(m));
    for (uint32_t a = 0; a < level.NumAnimations && a < 4096; ++a) {
      state.CurrentAnimation = static_cast<int32_t>(a);
      FrameCountOf(level, state);
      CollectSoundCommands(level, state);
    }
  } catch (const Exception&) {
  }
  return 0;
}
