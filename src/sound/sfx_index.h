// The index of a sound bank file (MAIN.SFX of TR2 and TR3): a plain
// concatenation of RIFF/WAVE images, of which only each image's chunk size
// (the 32-bit word at its offset 4) is read. Image k of the bank (sample
// number k - 1) is described by slot k, 1 to 500.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace halvesk {

constexpr int kSfxSlots = 500;

struct SfxEntry {
  int32_t Start = 0;   // offset of the image's first byte
  int32_t End = 0;     // offset of its last byte
  int32_t Length = 0;  // End - Start + 1; 0 = empty slot
};

struct SfxIndex {
  // Slots[0] is unused so that slot k is Slots[k].
  std::array<SfxEntry, kSfxSlots + 1> Slots{};
  // The bank came in a ZLIB container: its offsets are those of the inflated image.
  bool Compressed = false;

  // The entry of slot k, or an empty entry outside 1 to 500.
  SfxEntry Slot(int k) const { return k >= 1 && k <= kSfxSlots ? Slots[static_cast<size_t>(k)] : SfxEntry{}; }
};

// Scans the bank at path and replaces the whole index with what it finds;
// returns the number of images recorded (0 to 500). The file's owner write
// permission is restored first and the scan rewrites the file with what it
// read, as every open through the whole-file buffer does. File errors raise
// EInOutError and leave the index as it was.
int16_t IndexSfxFile(SfxIndex& index, const std::string& path);

// The scan over a bank already in memory (inflated if it was a container);
// fills a fresh index and returns it. Touches no file.
SfxIndex IndexSfxImage(std::span<const uint8_t> bank, int16_t* count = nullptr);

}  // namespace halvesk
