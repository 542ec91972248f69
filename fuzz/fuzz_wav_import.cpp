// A WAV file imported as a TR1 sound: the walk of its chunks, the refusal
// of what TR1 does not play, the image made of what it does, that image
// decoded as if played, and the level that takes it, which must read back
// from its own bytes.
#include <cstdint>
#include <span>

#include "anim/cue_list.h"
#include "level/level_layout.h"
#include "platform/audio_output.h"
#include "sound/sound_table.h"
#include "sound/wave_chunks.h"

using namespace halvesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> wav(data, size);
  ReadWaveChunks(wav);
  WaveSeconds(wav);
  TR2_Nivel level;
  level.SoundMapTR1.fill(-1);
  try {
    ImportWav(level, Game::TR1, wav, 3, false);
  } catch (const ESoundTable&) {
    return 0;
  }
  const TR2_SoundDetails& d = level.SoundDetails.at(static_cast<size_t>(SoundDetailsIndex(level, Game::TR1, 3)));
  const size_t at = level.SampleIndices.at(d.Sample);
  const std::span<const uint8_t> image(level.Samples.data() + at, level.Samples.size() - at);
  CheckWaveImage(image);
  DecodeWaveImage(image);
  // Imported again over itself, nothing changes.
  if (!ImportWav(level, Game::TR1, wav, 3, true).Unchanged) __builtin_trap();
  TR2_Nivel again;
  ReadLevelBytes(WriteLevelBytes(level, Game::TR1), Game::TR1, again);
  return 0;
}
