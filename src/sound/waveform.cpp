#include "sound/waveform.h"

#include <cstring>

#include "platform/audio_output.h"

namespace halvesk {
namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct PcmLayout {
  uint16_t Format = 0, Channels = 0, Bits = 0;
  uint32_t Rate = 0;
  std::span<const uint8_t> Data;
  bool HasFormat = false, HasData = false;
};

// Walks the image's chunks for "fmt " and "data"; a data chunk that claims
// more than the image holds is cut to what is there.
PcmLayout ReadChunks(std::span<const uint8_t> image) {
  PcmLayout l;
  if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0) return l;
  size_t at = 12;
  while (at + 8 <= image.size() && !(l.HasFormat && l.HasData)) {
    const uint8_t* chunk = image.data() + at;
    const size_t size = U32(chunk + 4);
    const size_t body = at + 8;
    const size_t available = std::min(size, image.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
      l.Format = U16(chunk + 8);
      l.Channels = U16(chunk + 10);
      l.Rate = U32(chunk + 12);
      l.Bits = U16(chunk + 22);
      l.HasFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      l.Data = image.subspan(body, available);
      l.HasData = true;
    }
    if (size > image.size() - body) break;
    at = body + size + (size & 1);
  }
  return l;
}

}  // namespace

Waveform DecodeWaveform(std::span<const uint8_t> image, std::string& why) {
  why.clear();
  const PcmLayout l = ReadChunks(image);
  Waveform w;
  if (l.HasFormat && l.HasData && l.Format == 1 && (l.Bits == 8 || l.Bits == 16) && l.Channels > 0 && l.Rate > 0) {
    const size_t frameBytes = size_t{l.Channels} * (l.Bits / 8);
    const size_t frames = l.Data.size() / frameBytes;
    w.Rate = static_cast<int>(std::min<uint32_t>(l.Rate, 1000000));
    w.Values.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
      const uint8_t* p = l.Data.data() + i * frameBytes;
      w.Values[i] = l.Bits == 8 ? static_cast<int16_t>((p[0] - 128) * 256) : static_cast<int16_t>(U16(p));
    }
    return w;
  }
  const DecodedWave decoded = DecodeWaveImage(image);
  if (!decoded.Why.empty()) {
    why = decoded.Why;
    return w;
  }
  w.Rate = decoded.Rate;
  const size_t channels = static_cast<size_t>(std::max(decoded.Channels, 1));
  w.Values.resize(decoded.Values.size() / channels);
  for (size_t i = 0; i < w.Values.size(); ++i) w.Values[i] = decoded.Values[i * channels];
  return w;
}

double SoundWaveform::Seconds() const {
  double s = 0;
  for (const Waveform& w : Samples) s += w.Seconds();
  return s;
}

SoundWaveform ReadSoundWaveform(const PlaybackSources& sources, int16_t soundId) {
  SoundWaveform out;
  const std::optional<std::vector<SampleRead>> samples = ReadSoundSamples(sources, soundId);
  if (!samples) return out;
  out.Known = true;
  for (const SampleRead& s : *samples) {
    std::string why = s.Why;
    Waveform w;
    if (why.empty()) w = DecodeWaveform(s.Image, why);
    out.Samples.push_back(std::move(w));
    out.Why.push_back(std::move(why));
  }
  return out;
}

}  // namespace halvesk
