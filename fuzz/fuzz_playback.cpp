// Playback's sample reads: a sound of a level resolved through its sound map
// and details to samples read from the level file (TR1) or from a bank
// (TR2/TR3), each decoded and converted to the device's format as if played.
// The input's last bytes make the level's sound tables, the rest is the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz_util.h"
#include "platform/message_box.h"
#include "platform/audio_output.h"
#include "sound/playback.h"
#include "sound/sfx_index.h"

using namespace halvesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool setUp = [] {
    SetMessageHandler([](const std::string&, const std::string&, MsgIcon) {});
    // Decode and convert each image read, without a device.
    SetWaveSink([](std::span<const uint8_t> image) { CheckWaveImage(image); });
    return true;
  }();
  (void)setUp;

  FuzzedDataProvider in(data, size);
  const int game = in.ConsumeIntegralInRange(1, 3);
  TR2_Nivel level;
  const int16_t soundId = in.ConsumeIntegralInRange<int16_t>(-2, 400);
  const int map = in.ConsumeIntegralInRange(0, 369);
  level.SoundMapTR1.fill(-1);
  level.SoundMapTR2.fill(-1);
  (game == 1 ? level.SoundMapTR1[static_cast<size_t>(map % 256)] : level.SoundMapTR2[static_cast<size_t>(map)]) =
      in.ConsumeIntegralInRange<int16_t>(-1, 3);
  level.NumSoundDetails = in.ConsumeIntegralInRange<uint32_t>(0, 4);
  for (uint32_t d = 0; d < level.NumSoundDetails; ++d)
    level.SoundDetails.push_back({in.ConsumeIntegral<uint16_t>(), 0, 0, in.ConsumeIntegral<uint16_t>()});
  level.NumSampleIndices = in.ConsumeIntegralInRange<uint32_t>(0, 8);
  for (uint32_t i = 0; i < level.NumSampleIndices; ++i) level.SampleIndices.push_back(in.ConsumeIntegral<uint32_t>());
  level.SamplesBase = in.ConsumeIntegral<int32_t>();
  const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();

  const std::string& path = fuzz::ScratchPath(game == 1 ? "level.phd" : "main.sfx");
  fuzz::WriteScratch(path, file.data(), file.size());
  const SfxIndex index = game == 1 ? SfxIndex{} : IndexSfxImage(file);
  PlaySoundId({level, game, path, game == 1 ? "" : path, index}, soundId ? soundId : static_cast<int16_t>(map));
  return 0;
}
