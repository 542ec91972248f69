// A sequence of edits on a loaded level, made through the undo history. The
// input's first bytes (and its last, for their number) choose the edits, the
// rest is the level file. After every step the blocks keep their order, and
// the level saves, reads back and lists the same cues; at the end, undoing
// gives back every state in turn, down to the bytes read, and redoing the
// last.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "anim/edit_history.h"
#include "anim/sound_commands.h"
#include "level/level_layout.h"
#include "platform/errors.h"

using namespace halvesk;

namespace {

// True when every animation's block starts where the one before it ended or
// later, and within the stream.
bool BlocksInOrder(const TR2_Nivel& level) {
  uint32_t previous = 0;
  for (uint32_t a = 0; a < level.NumAnimations; ++a) {
    const uint32_t start = level.Animations[a].AnimCommand;
    if (start < previous || start > level.NumAnimCommandWords) return false;
    previous = start;
  }
  return true;
}

std::vector<std::vector<SoundCommandEntry>> AllCues(const TR2_Nivel& level) {
  std::vector<std::vector<SoundCommandEntry>> cues;
  EditorState state;
  for (uint32_t a = 0; a < level.NumAnimations && a < 2048; ++a) {
    state.CurrentAnimation = static_cast<int32_t>(a);
    CollectSoundCommands(level, state);
    cues.push_back(state.SoundCommands);
  }
  return cues;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int steps = in.ConsumeIntegralInRange(1, 6);
  std::vector<uint8_t> plan = in.ConsumeBytes<uint8_t>(static_cast<size_t>(steps) * 8);
  const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
  TR2_Nivel level;
  std::optional<Game> game;
  try {
    game = ClassifyVersion(VersionWordOf(file)).Layout;
    if (!game) return 0;
    ReadLevelBytes(file, *game, level);
  } catch (const Exception&) {
    return 0;
  }
  if (level.NumAnimations == 0) return 0;
  plan.resize(static_cast<size_t>(steps) * 8);
  const bool ordered = BlocksInOrder(level);
  EditorState state;
  EditHistory history;
  const std::vector<uint8_t> opened = WriteLevelBytes(level, *game);
  std::vector<std::vector<uint8_t>> states{opened};
  for (int k = 0; k < steps; ++k) {
    const uint8_t* p = plan.data() + static_cast<size_t>(k) * 8;
    state.CurrentAnimation = static_cast<int32_t>((p[1] | p[2] << 8) % level.NumAnimations);
    CollectSoundCommands(level, state);
    const int32_t row = state.NumSoundCommands ? p[3] % state.NumSoundCommands : 0;
    const auto word = static_cast<int16_t>(p[4] | p[5] << 8);
    const auto frame = static_cast<int16_t>(p[6] | p[7] << 8);
    const size_t recorded = history.Size();
    history.Do(level, "edit", state.CurrentAnimation, [&](TR2_Nivel& l) {
      switch (p[0] % 4) {
        case 0: return AddSoundCommand(l, state, word, frame);
        case 1: return DeleteSoundCommand(l, state, row);
        case 2: return ReplaceSoundCommand(l, state, row, word);
        default: return UpdateSoundCommand(l, state, row, word, frame);
      }
    });
    if (level.AnimCommands.size() < level.NumAnimCommandWords) std::abort();
    if (ordered && !BlocksInOrder(level)) std::abort();
    const std::vector<uint8_t> saved = WriteLevelBytes(level, *game);
    TR2_Nivel reread;
    ReadLevelBytes(saved, *game, reread);  // raises if the save is not a level
    if (AllCues(reread) != AllCues(level)) std::abort();
    if (history.Size() > recorded) states.push_back(saved);
    else if (saved != states.back()) std::abort();  // an edit that changed the level was not recorded
  }
  // Undone step by step, the level passes back through every state to the
  // one it was read in; redone, it comes back to the last.
  for (size_t k = states.size() - 1; k > 0; --k) {
    history.Undo(level);
    if (WriteLevelBytes(level, *game) != states[k - 1]) std::abort();
  }
  while (history.CanRedo()) history.Redo(level);
  if (WriteLevelBytes(level, *game) != states.back()) std::abort();
  return 0;
}
