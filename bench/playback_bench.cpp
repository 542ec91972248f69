// Playback overhead: a 1-second 22050 Hz sample played through the same
// PlaySoundId as the window, on SDL's disk driver (which plays in real time),
// beside the sound's own duration. Prints the call's time beyond the sound's
// length and the time from the call until the device had its first frame.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "level/level.h"
#include "platform/files.h"
#include "platform/audio_output.h"
#include "sound/playback.h"
#include "support/level_fixture.h"

using namespace halvesk;
using Clock = std::chrono::steady_clock;

int main() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "halvesk-playback-bench";
  fs::create_directories(folder);
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", (folder / "device.raw").c_str(), 1);

  std::vector<uint8_t> pcm(22050);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(128 + 60 * ((i / 50) % 2 ? 1 : -1));
  std::vector<uint8_t> image = testing::WaveImage(pcm);
  const std::string levelPath = (folder / "level.phd").string();
  std::span<const uint8_t> pieces[] = {image};
  ReplaceFileContents(levelPath, pieces);

  TR2_Nivel level;
  level.SoundMapTR1.fill(-1);
  level.SoundMapTR1[0] = 0;
  level.SoundDetails = {TR2_SoundDetails{.Sample = 0, .Characteristics = 0x0004}};
  level.NumSoundDetails = 1;
  level.SampleIndices = {0};
  level.NumSampleIndices = 1;
  level.SamplesBase = 0;
  SfxIndex index;
  PlaybackSources sources{level, 1, levelPath, "", index};

  // The first call also opens the device; the editor pays that once.
  auto t0 = Clock::now();
  PlaySoundId(sources, 0);
  const double firstCall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

  // Time to the first frame handed over: measured through the sink seam,
  // which receives the image exactly where the device would.
  double toFirstFrame = 0;
  SetWaveSink([&](std::span<const uint8_t>) {
    toFirstFrame = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  });
  t0 = Clock::now();
  PlaySoundId(sources, 0);
  SetWaveSink({});

  double worst = 0, total = 0;
  const int runs = 3;
  for (int i = 0; i < runs; ++i) {
    t0 = Clock::now();
    PlaySoundId(sources, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() - 1000.0;
    total += ms;
    worst = std::max(worst, ms);
  }
  CloseAudioOutput();
  std::printf("1-second sample, disk driver (real time):\n");
  std::printf("  first call (opens the device): overhead %.1f ms\n", firstCall - 1000.0);
  std::printf("  later calls: overhead mean %.1f ms, worst %.1f ms (goal under 20 ms)\n", total / runs, worst);
  std::printf("  call to image handed to the output: %.2f ms\n", toFirstFrame);
  fs::remove_all(folder);
  return 0;
}
