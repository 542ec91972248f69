// A WAV file brought to what the games play: one channel of PCM, 8 or 16
// bits, at a given rate. Any WAV people have is taken when it can be
// decoded: one or more channels, 8, 16, 24 or 32-bit PCM or 32 and 64-bit
// float (also in a WAVE_FORMAT_EXTENSIBLE header), any rate, any chunks
// beside its format and data (which are left out). Channels are averaged,
// the rate changed by libsamplerate's best sinc converter, never by
// dropping samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace halvesk {

// A WAV that cannot be decoded (no RIFF/WAVE file, no format or data, a
// compressed encoding), naming what was found.
class EWaveConvert : public Exception {
public:
  using Exception::Exception;
};

struct WaveTarget {
  uint32_t Rate = 22050;
  uint16_t Bits = 16;  // 16, or 8 (unsigned, as 8-bit WAV holds it)
};

struct ConvertedWave {
  std::vector<uint8_t> Image;  // RIFF/WAVE: a 16-byte format chunk, then the data (padded to an even length)
  std::string From, To;        // "stereo 48000 Hz 24-bit PCM", "mono 22050 Hz 16-bit PCM"
};

ConvertedWave ConvertWave(std::span<const uint8_t> wav, const WaveTarget& target);

// "stereo 48000 Hz 24-bit PCM"
std::string WaveFormatText(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& encoding);

}  // namespace halvesk
