// The index of a sound bank file (MAIN.SFX of TR2 and TR3): a plain
// concatenation of RIFF/WAVE images, of which only each image's chunk size
// (the 32-bit word at its offset 4) is read. Image k of the bank (sample
// number k - 1) is described by slot k, from 1: every image of the bank,
// up to 32767 (a bank that new samples were appended to may pass the 500
// the original player kept).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "platform/errors.h"
#include "sound/sound_bank.h"

namespace halvesk {

constexpr int kSfxSlots = 32767;

struct SfxEntry {
  int32_t Start = 0;   // offset of the image's first byte
  int32_t End = 0;     // offset of its last byte
  int32_t Length = 0;  // End - Start + 1; 0 = empty slot
};

struct SfxIndex {
  // Slots[0] is unused so that slot k is Slots[k].
  std::vector<SfxEntry> Slots = std::vector<SfxEntry>(1);

  // The entry of slot k, or an empty entry past the bank's images.
  SfxEntry Slot(int k) const { return k >= 1 && static_cast<size_t>(k) < Slots.size() ? Slots[static_cast<size_t>(k)] : SfxEntry{}; }
};

// A file that does not begin as a sound bank does: a RIFF/WAVE image.
class ENotASoundBank : public Exception {
public:
  using Exception::Exception;
};

// Whether bank begins with a RIFF/WAVE image, as every sound bank does.
bool LooksLikeSoundBank(std::span<const uint8_t> bank);

// Scans the bank at path (inflating a ZLIB container) and replaces the
// whole index with what it finds; returns the number of images recorded (0
// to 32767). The file is only read: its bytes, permissions and modification
// time stay as they were. A file that is no bank (a level, a text) raises
// ENotASoundBank naming it; file errors raise EInOutError. On any error
// the index is left as it was.
// With chain, the bank's whole chain of samples too, from the same read.
// With file, how the bank lies on disk: its length, and whether it came in
// a ZLIB container (then it cannot be appended to in place).
struct BankOnDisk {
  uint64_t Length = 0;
  bool Compressed = false;
};
int16_t IndexSfxFile(SfxIndex& index, const std::string& path, BankChain* chain = nullptr, BankOnDisk* file = nullptr);

// The scan over a bank already in memory (inflated if it was a container);
// fills a fresh index and returns it. Touches no file.
SfxIndex IndexSfxImage(std::span<const uint8_t> bank, int16_t* count = nullptr);
// The index of a chain already walked.
SfxIndex IndexOfChain(const BankChain& chain, int16_t* count = nullptr);

}  // namespace halvesk
