/*
 * Decodes samples for drawing by one of three routes: PCM of 8 or 16 bits is read in place, format
 * 2 goes through DecodeMsAdpcm, and the rest goes to DecodeWaveImage. Each route keeps the first
 * channel only. ReadSoundWaveform runs this for each sample of a sound and collects results and
 * reasons side by side.
 */
#include "sound/waveform.h"

#include <algorithm>

#include "platform/audio_output.h"
#include "platform/bytes.h"
#include "sound/ms_adpcm.h"
#include "sound/wave_chunks.h"

namespace halvesk {

Waveform DecodeWaveform(std::span<const uint8_t> image, std::string& why) {
  why.clear();
  const WaveChunks l = ReadWaveChunks(image);
  Waveform w;
  if (l.HasFormat && l.HasData && l.Format == 1 && (l.Bits == 8 || l.Bits == 16) && l.Channels > 0 && l.Rate > 0) {
    const size_t frameBytes = size_t{l.Channels} * (l.Bits / 8);
    const size_t frames = l.Data.size() / frameBytes;
    // The cap keeps a huge header rate from turning negative as an int.
    w.Rate = static_cast<int>(std::min<uint32_t>(l.Rate, 1000000));
    w.Values.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
      const uint8_t* p = l.Data.data() + i * frameBytes;
      // Widens unsigned 8-bit to the 16-bit range: 0 gives -32768, 128 gives 0, 255 gives 32512.
      w.Values[i] = l.Bits == 8 ? static_cast<int16_t>((p[0] - 128) * 256) : static_cast<int16_t>(ReadU16LE(p));
    }
    return w;
  }
  if (l.HasFormat && l.HasData && l.Format == 2 && l.Channels > 0 && l.Rate > 0) {
    std::optional<std::vector<int16_t>> samples = DecodeMsAdpcm(l, why);
    if (!samples) return w;
    w.Rate = static_cast<int>(std::min<uint32_t>(l.Rate, 1000000));
    w.Values.resize(samples->size() / l.Channels);
    for (size_t i = 0; i < w.Values.size(); ++i) w.Values[i] = (*samples)[i * l.Channels];
    return w;
  }
  const DecodedWave decoded = DecodeWaveImage(image);
  if (!decoded.Why.empty()) {
    why = decoded.Why;
    return w;
  }
  w.Rate = decoded.Rate;
  // At least 1, so the division below can't be by zero.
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
    // Pushed for failed samples too, so that Samples[i] and Why[i] speak of the same sample.
    out.Samples.push_back(std::move(w));
    out.Why.push_back(std::move(why));
  }
  return out;
}

}  // namespace halvesk
