// Microsoft ADPCM (format tag 2), as WAV files and some sound banks hold
// it: blocks of a header (per channel a predictor, a step and the first two
// sample values) and 4-bit codes, each predicted from the two samples
// before it and scaled by a step that adapts to the codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/wave_chunks.h"

namespace halvesk {

// The 16-bit samples of w's data, channels interleaved; nothing, with why,
// when its format chunk or blocks cannot be read as MS-ADPCM.
std::optional<std::vector<int16_t>> DecodeMsAdpcm(const WaveChunks& w, std::string& why);

}  // namespace halvesk
