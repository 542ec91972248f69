// The parts of a RIFF/WAVE image the editor reads: its format chunk and its
// sound data, found by walking the image's chunks. Every reader of a WAV
// image (the waveform, a sample's length, a WAV file made a TR1 sample)
// walks it here.
#pragma once

#include <cstdint>
#include <span>

namespace halvesk {

struct WaveChunks {
  bool IsRiffWave = false;  // starts with a RIFF header of kind WAVE
  bool HasFormat = false;   // a "fmt " chunk of at least 16 bytes
  uint16_t Format = 0;      // 1 = PCM
  uint16_t Channels = 0;
  uint32_t Rate = 0;        // sample frames a second
  uint32_t ByteRate = 0;    // as the header tells it; some levels' samples tell it wrong
  uint16_t Bits = 0;
  uint16_t BlockAlign = 0;  // the bytes of one frame (PCM), or of one block (ADPCM)
  std::span<const uint8_t> FormatChunk;  // the format chunk's whole body, extension and all
  // WAVE_FORMAT_EXTENSIBLE (0xFFFE): the format its sub-format names (1 =
  // PCM, 3 = IEEE float); 0 for any other format.
  uint16_t SubFormat = 0;
  bool HasData = false;
  bool DataCut = false;  // the data chunk claims more than the image holds
  std::span<const uint8_t> Data;  // the sound data, cut to what the image holds
};

// The first format chunk and the first data chunk of image; the walk stops
// once it has both, or at a chunk that runs past the image.
WaveChunks ReadWaveChunks(std::span<const uint8_t> image);

// How long the image plays: its PCM frames at its rate, or, for another
// format, its data at the header's byte rate; 0 when it tells no length.
double WaveSeconds(std::span<const uint8_t> image);

}  // namespace halvesk
