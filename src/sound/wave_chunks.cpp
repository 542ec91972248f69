/*
 * Walks a RIFF image chunk by chunk and hands out views into it, not copies, so the image has to
 * outlive the WaveChunks made from it. WaveSeconds runs the same walk and works the length out
 * from what it found.
 */
#include "sound/wave_chunks.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes.h"

namespace halvesk {

WaveChunks ReadWaveChunks(std::span<const uint8_t> image) {
  WaveChunks w;
  if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0) return w;
  w.IsRiffWave = true;
  // The bound keeps the eight header bytes readable and image.size() - body from wrapping below
  // zero.
  for (size_t at = 12; at + 8 <= image.size();) {
    const uint8_t* chunk = image.data() + at;
    const uint64_t size = ReadU32LE(chunk + 4);
    const size_t body = at + 8;
    const size_t available = static_cast<size_t>(std::min<uint64_t>(size, image.size() - body));
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !w.HasFormat && available >= 16) {
      const uint8_t* f = image.data() + body;
      w.HasFormat = true;
      w.Format = ReadU16LE(f);
      w.Channels = ReadU16LE(f + 2);
      w.Rate = ReadU32LE(f + 4);
      w.ByteRate = ReadU32LE(f + 8);
      w.BlockAlign = ReadU16LE(f + 12);
      w.Bits = ReadU16LE(f + 14);
      w.FormatChunk = image.subspan(body, available);
      if (w.Format == 0xFFFE && available >= 26) w.SubFormat = ReadU16LE(f + 24);
    } else if (std::memcmp(chunk, "data", 4) == 0 && !w.HasData) {
      w.HasData = true;
      w.DataCut = size > available;
      w.Data = image.subspan(body, available);
      // Data found before the format doesn't end the walk, so a later "fmt " chunk is still read.
      if (w.HasFormat) break;
    }
    if (size > available) break;
    // Chunks start at even offsets: a 5-byte body at 20 puts the next header at 26.
    at = body + available + (available & 1);
  }
  return w;
}

double WaveSeconds(std::span<const uint8_t> image) {
  const WaveChunks w = ReadWaveChunks(image);
  if (!w.HasFormat || !w.HasData) return 0;
  // PCM plays one frame of channels × bytes a sample each 1/rate of a
  // second, whatever byte rate the header tells.
  const size_t frameBytes = size_t{w.Channels} * ((w.Bits + 7u) / 8u);
  // The integer division drops a partial frame: 10 bytes of 16-bit stereo count as 2 frames.
  if (w.Format == 1 && frameBytes > 0 && w.Rate > 0) return static_cast<double>(w.Data.size() / frameBytes) / w.Rate;
  return w.ByteRate > 0 ? static_cast<double>(w.Data.size()) / w.ByteRate : 0;
}

}  // namespace halvesk
