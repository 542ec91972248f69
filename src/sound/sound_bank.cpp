/*
 * Walks a sound bank image by image and answers questions about the result. ReadBankChain does the
 * walk, following each image's told size to the next and noting what is wrong with it; the chain
 * it returns holds offsets and findings, not sound data. CommonFormatOf and BankWithSample work
 * from that chain, the latter together with the same bank bytes, while BankSamplesUsed looks at
 * the level's tables instead.
 */
#include "sound/sound_bank.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "anim/cue_list.h"
#include "level/game_rules.h"
#include "platform/bytes.h"
#include "platform/errors.h"
#include "sound/wave_chunks.h"
#include "sound/wave_convert.h"

namespace halvesk {
namespace {

bool RiffWaveAt(std::span<const uint8_t> bank, uint64_t at) {
  return at + 12 <= bank.size() && std::memcmp(bank.data() + at, "RIFF", 4) == 0 && std::memcmp(bank.data() + at + 8, "WAVE", 4) == 0;
}

// TR2 and TR3 read each image of MAIN.SFX as a 44-byte header (RIFF, WAVE,
// a 16-byte format chunk, then the data chunk at byte 36) and its data,
// padded to an even length; an image of any other shape stops the game's
// loading of the bank there. Why this image would, or empty.
std::string EngineReading(std::span<const uint8_t> bank, uint64_t at, uint64_t told) {
  // The caller must have checked that all the told bytes are in the bank. The test for 44 comes
  // first so that the header reads below stay inside the image.
  const uint8_t* h = bank.data() + at;
  if (told < 44 || std::memcmp(h + 12, "fmt ", 4) != 0 || ReadU32LE(h + 16) != 16 || std::memcmp(h + 36, "data", 4) != 0)
    return "its header is not the 44-byte one TR2 and TR3 read (format, then data): the game stops loading MAIN.SFX here";
  // Odd data counts one byte more: 101 bytes are read as 102, making 146 with the header. The sum
  // is 64-bit, so a data size of 0xFFFFFFFF does not wrap to 0.
  const uint64_t read = 44 + ((uint64_t{ReadU32LE(h + 40)} + 1) & ~uint64_t{1});
  if (read != told)
    return "the game reads " + std::to_string(read) + " bytes for it where its header tells " + std::to_string(told) +
           ": every later sample would be read from the wrong place";
  return {};
}

}  // namespace

BankChain ReadBankChain(std::span<const uint8_t> bank) {
  BankChain chain;
  if (!RiffWaveAt(bank, 0)) {
    chain.Damage = "it does not begin with a RIFF/WAVE image";
    return chain;
  }
  const uint64_t length = bank.size();
  // Each image is told to be at least 8 bytes, so the walk always moves on and ends. Fewer than 8
  // bytes left at the end cannot hold a size and are not listed.
  for (uint64_t at = 0; at + 8 <= length;) {
    BankSample s;
    s.Number = static_cast<uint32_t>(chain.Samples.size());
    s.Start = at;
    // The RIFF size word counts what follows it: the image is 8 bytes more.
    const uint64_t told = uint64_t{ReadU32LE(bank.data() + at + 4)} + 8;
    s.Told = told;
    // Told keeps what the header says, Size what the bank can supply; they differ only for an
    // image that runs past the end.
    s.Size = std::min(told, length - at);
    const std::span<const uint8_t> image = bank.subspan(static_cast<size_t>(at), static_cast<size_t>(s.Size));
    const WaveChunks w = ReadWaveChunks(image);
    // The first problem found is the one kept. EngineReading comes last because it relies on the
    // image being there in full.
    if (!RiffWaveAt(bank, at)) {
      s.Problem = "no RIFF/WAVE image begins here";
    } else if (told > s.Size) {
      s.Problem = "the image runs past the bank's end (" + std::to_string(told) + " bytes told, " + std::to_string(s.Size) + " there)";
    } else if (!w.HasFormat || !w.HasData) {
      s.Problem = w.HasFormat ? "the image holds no sound data" : "the image tells no format";
    } else if (const std::string engine = EngineReading(bank, at, told); !engine.empty()) {
      s.Problem = engine;
    }
    if (w.HasFormat) {
      // An extensible format names its real encoding in the subformat, which is used when there is
      // one.
      s.Encoding = w.Format == 0xFFFE && w.SubFormat ? w.SubFormat : w.Format;
      s.Channels = w.Channels;
      s.Rate = w.Rate;
      s.Bits = w.Bits;
      s.Seconds = WaveSeconds(image);
    }
    // Damage holds the first problem that matters to the chain. A last image that begins as
    // RIFF/WAVE but is cut short gets a Problem of its own and leaves Damage empty, as no image
    // after it is misplaced.
    if (!s.Problem.empty() && chain.Damage.empty() && (at + told < length || !RiffWaveAt(bank, at)))
      chain.Damage = "sample " + std::to_string(s.Number) + " at byte " + std::to_string(at) + ": " + s.Problem;
    chain.Samples.push_back(std::move(s));
    at += told;
  }
  return chain;
}

std::string EncodingName(uint16_t encoding) {
  switch (encoding) {
    case 1: return "PCM";
    case 2: return "MS-ADPCM";
    case 3: return "IEEE float";
    case 6: return "a-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case 0xFFFE: return "WAVE_FORMAT_EXTENSIBLE";
  }
  char text[24];
  std::snprintf(text, sizeof text, "format 0x%04X", encoding);
  return text;
}

std::string FormatText(const BankSample& s) {
  if (s.Rate == 0 && s.Channels == 0) return "no format told";
  const std::string channels = s.Channels == 1 ? "mono" : s.Channels == 2 ? "stereo" : std::to_string(s.Channels) + " channels";
  return channels + " " + std::to_string(s.Rate) + " Hz " + std::to_string(s.Bits) + "-bit " + EncodingName(s.Encoding);
}

// Maps each bank sample number to the sounds that play it, a sound's samples being consecutive
// entries of SampleIndices from details.Sample on.
std::map<uint32_t, std::vector<int16_t>> BankSamplesUsed(const TR2_Nivel& level, Game game) {
  std::map<uint32_t, std::vector<int16_t>> used;
  if (!RulesOf(game).NeedsBank()) return used;
  for (const int16_t id : DefinedSounds(level, game)) {
    const int32_t d = SoundDetailsIndex(level, game, id);
    if (d < 0) continue;  // embedded for TRX: not the classic tables
    const TR2_SoundDetails& details = level.SoundDetails[static_cast<size_t>(d)];
    const int count = SampleCountOf(details);
    for (int k = 0; k < count; ++k) {
      const size_t index = static_cast<size_t>(details.Sample) + static_cast<size_t>(k);
      if (index >= level.SampleIndices.size() || index >= level.NumSampleIndices) break;
      std::vector<int16_t>& sounds = used[level.SampleIndices[index]];
      // One sound's entries are handled together, so comparing with the last id is enough to list
      // it once when two of its entries name the same sample.
      if (sounds.empty() || sounds.back() != id) sounds.push_back(id);
    }
  }
  return used;
}

// Counts mono PCM of 8 or 16 bits by rate and width. On a tie the first in map order wins, the
// lower rate and then the fewer bits: three samples each at 11025 Hz and 22050 Hz give 11025. With
// none to count, the default WaveTarget is returned.
WaveTarget CommonFormatOf(const BankChain& chain) {
  std::map<std::pair<uint32_t, uint16_t>, int> seen;
  for (const BankSample& s : chain.Samples)
    if (s.Encoding == 1 && s.Channels == 1 && (s.Bits == 8 || s.Bits == 16)) ++seen[{s.Rate, s.Bits}];
  WaveTarget target;
  int most = 0;
  for (const auto& [format, n] : seen)
    if (n > most) most = n, target = {format.first, format.second};
  return target;
}

// Returns the new bank as three pieces to be written in order; for a sample at 1000 of 500 bytes
// they are bytes 0 to 999, image, and the bank from 1500. The pieces are views, so bank and image
// must outlive them. The sample replaced may itself have a problem, only those before it may not.
std::vector<std::span<const uint8_t>> BankWithSample(std::span<const uint8_t> bank, const BankChain& chain, uint32_t number,
                                                     std::span<const uint8_t> image) {
  if (number >= chain.Samples.size())
    throw Exception("the bank has no sample " + std::to_string(number) + " (it has " + std::to_string(chain.Samples.size()) + ", from 0)");
  // A damaged chain before the sample: where its images lie is not known.
  for (uint32_t k = 0; k < number; ++k)
    if (!chain.Samples[k].Problem.empty())
      throw Exception("the bank's chain is damaged before sample " + std::to_string(number) + " (sample " + std::to_string(k) + ": " +
                      chain.Samples[k].Problem + ")");
  const BankSample& s = chain.Samples[number];
  const uint64_t end = s.Start + s.Size;
  return {bank.subspan(0, static_cast<size_t>(s.Start)), image, bank.subspan(static_cast<size_t>(end))};
}

}  // namespace halvesk
