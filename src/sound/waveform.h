// The shape of a sound, for drawing: each of its samples decoded to one
// channel of 16-bit values at its own rate.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sound/playback.h"

namespace halvesk {

struct Waveform {
  std::vector<int16_t> Values;  // the first channel, one value per sample frame
  int Rate = 0;                 // sample frames per second
  double Seconds() const { return Rate > 0 ? static_cast<double>(Values.size()) / Rate : 0.0; }
};

// Decodes a RIFF/WAVE image: 8-bit and 16-bit PCM directly, any other format
// SDL decodes (IMA and MS ADPCM) through SDL at the output's rate. Why says
// why an image could not be decoded; the waveform is then empty.
Waveform DecodeWaveform(std::span<const uint8_t> image, std::string& why);

// Every sample of a sound in play order; a sample that could not be read or
// decoded is there with its reason and no values.
struct SoundWaveform {
  bool Known = false;  // the level defines the sound
  std::vector<Waveform> Samples;
  std::vector<std::string> Why;  // one per sample, empty when it decoded
  double Seconds() const;
};
SoundWaveform ReadSoundWaveform(const PlaybackSources& sources, int16_t soundId);

}  // namespace halvesk
