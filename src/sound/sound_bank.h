// A game's sound bank (TR2's and TR3's MAIN.SFX) read whole: RIFF/WAVE
// images back to back, a sample's number its place in that chain, from 0.
// Each image is described as the bank view and `bank list` show it, and
// what uses it is found from the levels' sample indices.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "level/level.h"

namespace halvesk {

struct BankSample {
  uint32_t Number = 0;  // from 0, as the levels' sample indices name it
  uint64_t Start = 0;   // its image's first byte in the bank
  uint64_t Size = 0;    // the image's bytes (cut where the bank ends)
  uint64_t Told = 0;    // the bytes its RIFF header claims
  uint16_t Encoding = 0;  // the format tag: 1 PCM, 2 MS-ADPCM, …; 0 when none is told
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint16_t Bits = 0;
  double Seconds = 0;
  // Why the image cannot be played as it is (no RIFF/WAVE header, no format
  // or sound data, cut short by the bank's end), or why the game would not
  // load it (a header of another shape than the 44 bytes TR2 and TR3 read,
  // a length the game reads otherwise); empty when it can.
  std::string Problem;
};

struct BankChain {
  std::vector<BankSample> Samples;
  // Where the chain is damaged before the bank's end (an image that is no
  // RIFF/WAVE image, one that runs past the end), or empty. The samples
  // from there on are listed as the sizes lead, each with its problem.
  std::string Damage;
};

// The chain of images of a bank in memory (inflated when it came in a
// container). A bank that does not begin with a RIFF/WAVE image has no
// samples, and says so in Damage.
BankChain ReadBankChain(std::span<const uint8_t> bank);

// "PCM", "MS-ADPCM", "IEEE float", "IMA ADPCM", "a-law", "mu-law", or
// "format 0x0055" for another tag.
std::string EncodingName(uint16_t encoding);
// "mono 22050 Hz 16-bit PCM" as one line.
std::string FormatText(const BankSample& s);

// The rate and bits most of the bank's samples have (16-bit 22050 Hz when
// none is PCM of 8 or 16 bits): what a sample put into it is brought to.
struct WaveTarget;
WaveTarget CommonFormatOf(const BankChain& chain);

// The bank with sample `number`'s image replaced by image (a RIFF/WAVE
// image as the games read it), every other image byte for byte: the pieces
// to write, in order, pointing into bank and image. Raises Exception for a
// sample the bank has not, or a chain damaged before that sample.
std::vector<std::span<const uint8_t>> BankWithSample(std::span<const uint8_t> bank, const BankChain& chain, uint32_t number,
                                                     std::span<const uint8_t> image);

// The bank samples a level's sounds play from (TR2 and TR3: each sound's
// details name its first sample index and how many consecutive ones it
// chooses from; each index is a bank sample number), and for each sample
// the sounds that use it, in order.
std::map<uint32_t, std::vector<int16_t>> BankSamplesUsed(const TR2_Nivel& level, Game game);

}  // namespace halvesk
