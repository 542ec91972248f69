/*
 * Turns Microsoft ADPCM data into interleaved 16-bit samples, block by block. DecodeMsAdpcm
 * settles the frames per block and the predictor table, then fills a Channel per channel from each
 * block's header and feeds it that block's codes. Nothing carries over between blocks, but within
 * one the codes must be taken in order, as each builds on the samples before it.
 */
#include "sound/ms_adpcm.h"

#include <algorithm>
#include <array>

#include "platform/bytes.h"

namespace halvesk {
namespace {

// How the step grows or shrinks after each code, in 256ths.
constexpr std::array<int, 16> kAdapt = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// The seven predictors every MS-ADPCM file has, used where the format
// chunk lists none of its own.
constexpr std::array<std::array<int, 2>, 7> kStandardCoefficients = {
    {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}};

struct Channel {
  int C1 = 0, C2 = 0, Step = 0, S1 = 0, S2 = 0;
  int16_t Next(int code) {
    // The code is a signed nibble: 7 stays 7, 8 counts as -8 and 15 as -1.
    const int signedCode = code >= 8 ? code - 16 : code;
    const int predicted = (S1 * C1 + S2 * C2) / 256 + signedCode * Step;
    const int sample = std::clamp(predicted, -32768, 32767);
    S2 = S1;
    S1 = sample;
    // The step changes only after it has scaled this sample. At the floor of 16, code 0 would give
    // 230 * 16 / 256 = 14 and so stays at 16, while code 4 gives 19.
    Step = std::max(16, kAdapt[static_cast<size_t>(code)] * Step / 256);
    return static_cast<int16_t>(sample);
  }
};

}  // namespace

std::optional<std::vector<int16_t>> DecodeMsAdpcm(const WaveChunks& w, std::string& why) {
  const size_t channels = w.Channels, block = w.BlockAlign;
  if (channels < 1 || channels > 2 || block < 7 * channels) {
    why = "its blocks (" + std::to_string(block) + " bytes for " + std::to_string(channels) + " channels) cannot be read";
    return std::nullopt;
  }
  // The extension: the frames of a block, then the predictors.
  size_t perBlock = (block - 7 * channels) * 2 / channels + 2;
  std::vector<std::array<int, 2>> coefficients(kStandardCoefficients.begin(), kStandardCoefficients.end());
  const std::span<const uint8_t> f = w.FormatChunk;
  if (f.size() >= 22) {
    // A mono block of 256 bytes has room for (256 - 7) * 2 + 2 = 500 frames; the chunk may lower
    // that, not raise it. Fewer than 2 would make the code count below wrap.
    if (const size_t told = ReadU16LE(f.data() + 18); told >= 2 && told <= perBlock) perBlock = told;
    const size_t count = ReadU16LE(f.data() + 20);
    // A list that the chunk cuts short is ignored whole, and the standard predictors stay.
    if (count >= 1 && f.size() >= 22 + 4 * count) {
      coefficients.clear();
      for (size_t i = 0; i < count; ++i)
        coefficients.push_back({static_cast<int16_t>(ReadU16LE(f.data() + 22 + 4 * i)), static_cast<int16_t>(ReadU16LE(f.data() + 24 + 4 * i))});
    }
  }
  std::vector<int16_t> out;
  out.reserve(w.Data.size() / block * perBlock * channels + perBlock * channels);
  // A last block cut short is still decoded as far as it goes, provided its header is complete.
  for (size_t at = 0; at + 7 * channels <= w.Data.size(); at += block) {
    const uint8_t* b = w.Data.data() + at;
    const size_t bytes = std::min(block, w.Data.size() - at);
    std::array<Channel, 2> ch;
    for (size_t c = 0; c < channels; ++c) {
      const size_t which = b[c];
      if (which >= coefficients.size()) {
        why = "a block names predictor " + std::to_string(which) + " of " + std::to_string(coefficients.size());
        return std::nullopt;
      }
      ch[c].C1 = coefficients[which][0];
      ch[c].C2 = coefficients[which][1];
      // In stereo the steps begin at byte 2, the newer samples at 6, the older at 10 and the codes
      // at 14.
      ch[c].Step = static_cast<int16_t>(ReadU16LE(b + channels + 2 * c));
      ch[c].S1 = static_cast<int16_t>(ReadU16LE(b + 3 * channels + 2 * c));
      ch[c].S2 = static_cast<int16_t>(ReadU16LE(b + 5 * channels + 2 * c));
    }
    // The block's first two frames are its header's, the older first.
    for (size_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(ch[c].S2));
    for (size_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(ch[c].S1));
    // Then a code a nibble, the high one first, channels taking turns.
    size_t left = (perBlock - 2) * channels, c = 0;
    for (size_t i = 7 * channels; i < bytes && left > 0; ++i) {
      for (const int code : {b[i] >> 4, b[i] & 15}) {
        if (left == 0) break;
        out.push_back(ch[c].Next(code));
        c = (c + 1) % channels;
        --left;
      }
    }
  }
  return out;
}

}  // namespace halvesk
