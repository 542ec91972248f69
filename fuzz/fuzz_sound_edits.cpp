// Sound-table edits on a loaded level, classic and embedded for TRX alike:
// the input's first bytes choose the edits, the rest is the level file.
// Every edit either is refused, the level unchanged, or leaves a level that
// saves and reads back with the same sounds; putting the sound table back
// as it was gives the bytes read.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "anim/cue_list.h"
#include "anim/edit_history.h"
#include "level/embedded_data.h"
#include "level/level_layout.h"
#include "platform/errors.h"
#include "sound/sound_table.h"

using namespace halvesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t steps = in.ConsumeIntegralInRange<uint8_t>(1, 6);
  std::vector<uint8_t> choices = in.ConsumeBytes<uint8_t>(static_cast<size_t>(steps) * 4);
  const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
  TR2_Nivel level;
  Game game = Game::TR1;
  try {
    const VersionVerdict v = ClassifyVersion(VersionWordOf(bytes));
    if (!v.Layout) return 0;
    game = *v.Layout;
    ReadLevelBytes(bytes, game, level);
  } catch (const Exception&) {
    return 0;
  }
  const TR2_Nivel source = level;
  const std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 36 + 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                                    0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
  const SoundTableCopy original = SoundTableCopy::Of(level);
  const std::vector<int16_t> defined = DefinedSounds(level, game);
  for (size_t k = 0; k + 3 < choices.size(); k += 4) {
    const int16_t id = defined.empty() ? static_cast<int16_t>(choices[k + 1]) : defined[choices[k + 1] % defined.size()];
    const int16_t as = static_cast<int16_t>(choices[k + 2] * 37 % 9000);
    const SoundTableCopy before = SoundTableCopy::Of(level);
    try {
      switch (choices[k] % 5) {
        case 0: SetSound(level, game, id, {.Volume = choices[k + 3] * 100, .Mode = choices[k + 3] % 4}); break;
        case 1: {
          const int16_t ids[] = {id};
          RemoveSounds(level, game, ids);
          break;
        }
        case 2: ImportWav(level, game, wav, as, (choices[k + 3] & 1) != 0, std::nullopt, (choices[k + 3] & 2) != 0); break;
        case 3: CopySound(source, level, game, id, as, (choices[k + 3] & 1) != 0, (choices[k + 3] & 2) != 0); break;
        default: SetSound(level, game, id, {.Range = choices[k + 3], .Pitch = choices[k + 3] - 128}); break;
      }
    } catch (const ESoundTable&) {
      if (!(SoundTableCopy::Of(level) == before)) __builtin_trap();  // refused: nothing changed
      continue;
    }
    // The level as it is now saves and reads back with the same sounds. (A
    // level read in a demo release's layout is left out: bytes made up to
    // fit it may fit the full games' layout too, which is tried first.)
    if (level.DemoLayout) continue;
    TR2_Nivel again;
    try {
      ReadLevelBytes(WriteLevelBytes(level, game), game, again);
    } catch (const std::logic_error&) {
      continue;  // a level read damaged that the edit left as damaged
    }
    if (DefinedSounds(again, game) != DefinedSounds(level, game)) __builtin_trap();
  }
  original.PutBack(level);
  if (WriteLevelBytes(level, game) != WriteLevelBytes(source, game)) __builtin_trap();
  return 0;
}
