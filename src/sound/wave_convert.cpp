/*
 * Turns a WAV image into a new mono PCM one in a single pass through ConvertWave. The chunks are
 * read and checked first, then the sound becomes floats from -1 to 1 with its channels averaged,
 * is resampled to the target rate, and is written out behind a fresh 44-byte header. Sound already
 * in the target format skips the float steps and is copied. Each failure leaves as an
 * EWaveConvert, so a returned image holds at least one frame.
 */
#include "sound/wave_convert.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/bytes.h"
#include "sound/ms_adpcm.h"
#include "sound/sound_bank.h"
#include "sound/wave_chunks.h"

namespace halvesk {
namespace {

// One frame's channels averaged, each sample read as -1 to 1.
std::vector<float> DecodeMono(const WaveChunks& w, uint16_t encoding) {
  // Sample widths are rounded up to whole bytes, and a zero frame size gives no frames instead of
  // a division by zero. A partial frame at the end is dropped.
  const size_t bytes = (w.Bits + 7u) / 8u, channels = w.Channels, frameBytes = bytes * channels;
  const size_t frames = frameBytes ? w.Data.size() / frameBytes : 0;
  std::vector<float> mono(frames);
  const uint8_t* d = w.Data.data();
  for (size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (size_t c = 0; c < channels; ++c) {
      const uint8_t* s = d + f * frameBytes + c * bytes;
      double v = 0;
      if (encoding == 3 && w.Bits == 32) {
        float x;
        // Copied rather than read through a float pointer, since a sample can lie at any byte
        // offset in the image.
        std::memcpy(&x, s, 4);
        v = x;
      } else if (encoding == 3 && w.Bits == 64) {
        double x;
        std::memcpy(&x, s, 8);
        v = x;
      } else if (w.Bits == 8) {
        // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes about
        // 0.992.
        v = (s[0] - 128) / 128.0;
      } else if (w.Bits == 16) {
        v = static_cast<int16_t>(ReadU16LE(s)) / 32768.0;
      } else if (w.Bits == 24) {
        // The three bytes go into the top of the word so that the shift back down carries the sign
        // along: FF FF FF becomes 0xFFFFFF00, then -1.
        const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                                               static_cast<uint32_t>(s[2]) << 24) >> 8;
        v = x / 8388608.0;
      } else {
        v = static_cast<int32_t>(ReadU32LE(s)) / 2147483648.0;
      }
      sum += v;
    }
    mono[f] = static_cast<float>(sum / static_cast<double>(channels));
  }
  return mono;
}

// Decoded 16-bit frames' channels averaged, as -1 to 1.
std::vector<float> Mono(const std::vector<int16_t>& samples, size_t channels) {
  // Divides by channels, so the count must not be zero; ConvertWave refuses such a file before it
  // gets here.
  std::vector<float> mono(samples.size() / channels);
  for (size_t f = 0; f < mono.size(); ++f) {
    double sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += samples[f * channels + c] / 32768.0;
    mono[f] = static_cast<float>(sum / static_cast<double>(channels));
  }
  return mono;
}

std::vector<float> Resample(const std::vector<float>& in, uint32_t from, uint32_t to) {
  if (from == to || in.empty()) return in;
  const double ratio = static_cast<double>(to) / from;
  // The output is made a little longer than the ratio asks for, so rounding in the converter can't
  // run out of room. The resize below cuts it to the frames really made.
  std::vector<float> out(static_cast<size_t>(std::ceil(in.size() * ratio)) + 16);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = static_cast<long>(in.size());
  data.data_out = out.data();
  data.output_frames = static_cast<long>(out.size());
  data.src_ratio = ratio;
  if (const int error = src_simple(&data, SRC_SINC_BEST_QUALITY, 1)) throw EWaveConvert(std::string("the rate cannot be changed: ") + src_strerror(error));
  out.resize(static_cast<size_t>(data.output_frames_gen));
  return out;
}

}  // namespace

std::string WaveFormatText(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& encoding) {
  const std::string ch = channels == 1 ? "mono" : channels == 2 ? "stereo" : std::to_string(channels) + " channels";
  return ch + " " + std::to_string(rate) + " Hz " + std::to_string(bits) + "-bit " + encoding;
}

ConvertedWave ConvertWave(std::span<const uint8_t> wav, const WaveTarget& target) {
  const WaveChunks w = ReadWaveChunks(wav);
  if (!w.IsRiffWave) throw EWaveConvert("the file is no WAV file: it does not start with a RIFF WAVE header");
  // Checked before the format: the walk stops at a cut chunk, so a format chunk behind it was
  // never seen, and the missing format would hide the real cause.
  if (w.DataCut) throw EWaveConvert("the WAV file is cut short: its sound data runs past the end of the file");
  if (!w.HasFormat) throw EWaveConvert("the WAV file has no format chunk");
  if (!w.HasData) throw EWaveConvert("the WAV file has no sound data");
  // An extensible header is judged by the format it wraps. With no sub-format read, 0xFFFE stays
  // and is refused below.
  const uint16_t encoding = w.Format == 0xFFFE && w.SubFormat ? w.SubFormat : w.Format;
  ConvertedWave done;
  done.From = WaveFormatText(w.Channels, w.Rate, w.Bits, EncodingName(encoding));
  const bool pcm = encoding == 1 && (w.Bits == 8 || w.Bits == 16 || w.Bits == 24 || w.Bits == 32);
  const bool floats = encoding == 3 && (w.Bits == 32 || w.Bits == 64);
  const bool adpcm = encoding == 2;
  if ((!pcm && !floats && !adpcm) || w.Channels == 0 || w.Rate == 0)
    throw EWaveConvert("the WAV file holds " + done.From + ", which cannot be decoded: give PCM, float or MS-ADPCM sound");
  // MS-ADPCM is decoded to 16-bit PCM first.
  std::vector<int16_t> decoded;
  if (adpcm) {
    std::string why;
    std::optional<std::vector<int16_t>> samples = DecodeMsAdpcm(w, why);
    if (!samples) throw EWaveConvert("the WAV file holds " + done.From + ", which cannot be decoded: " + why);
    decoded = std::move(*samples);
  }
  // Any target depth other than 8 is written as 16-bit.
  const uint16_t bits = target.Bits == 8 ? 8 : 16;
  done.To = WaveFormatText(1, target.Rate, bits, "PCM");
  // Sound in the target's format already is taken byte for byte (its whole
  // frames): decoding and encoding it again would only round it.
  const bool asItIs = pcm && w.Channels == 1 && w.Rate == target.Rate && w.Bits == bits;
  // Stays empty when the sound is taken as it is, so the sample loop at the end then writes
  // nothing.
  std::vector<float> mono;
  if (!asItIs) mono = Resample(adpcm ? Mono(decoded, w.Channels) : DecodeMono(w, encoding), w.Rate, target.Rate);
  const size_t frames = asItIs ? w.Data.size() / (bits / 8u) : mono.size();
  if (frames == 0) throw EWaveConvert("the WAV file holds no sound");
  const size_t dataBytes = frames * (bits / 8u), padded = dataBytes + (dataBytes & 1);
  std::vector<uint8_t>& image = done.Image;
  image.reserve(44 + padded);
  auto put = [&](uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) image.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto tag = [&](const char* t) { image.insert(image.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size counts all that follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of data
  // header make 36. Five 8-bit frames give 36 + 6 = 42, while the data chunk's own size stays 5,
  // without the pad byte.
  put(static_cast<uint32_t>(36 + padded), 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(target.Rate, 4);
  put(target.Rate * (bits / 8u), 4);
  put(bits / 8u, 2);
  put(bits, 2);
  tag("data");
  put(static_cast<uint32_t>(dataBytes), 4);
  if (asItIs) image.insert(image.end(), w.Data.begin(), w.Data.begin() + static_cast<std::ptrdiff_t>(dataBytes));
  for (const float v : mono) {
    // Float sound and the sinc filter can both go past full scale. Unclamped, 1.2 would become
    // 39320 and wrap to -26216 as a 16-bit value.
    const double x = std::clamp(static_cast<double>(v), -1.0, 1.0);
    if (bits == 8) {
      // Silence lands on 128 and full scale on 1 and 255, so the result fits a byte.
      image.push_back(static_cast<uint8_t>(std::lround(128 + x * 127)));
    } else {
      put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767))), 2);
    }
  }
  if (dataBytes & 1) image.push_back(0);
  return done;
}

}  // namespace halvesk
