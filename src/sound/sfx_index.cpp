#include "sound/sfx_index.h"

#include <optional>

#include <algorithm>
#include <climits>
#include <cstring>

#include "level/zfile.h"
#include "sound/sound_bank.h"
#include "platform/bytes.h"
#include "platform/files.h"

namespace halvesk {

SfxIndex IndexSfxImage(std::span<const uint8_t> bank, int16_t* count) { return IndexOfChain(ReadBankChain(bank), count); }

SfxIndex IndexOfChain(const BankChain& chain, int16_t* count) {
  // The images of the chain, as their headers tell them: an image
  // reaching past the end of the file is still recorded, as the last one;
  // playback refuses what the file cannot supply. A size past 2 GiB ends
  // the index.
  SfxIndex scanned;
  int k = 0;
  for (const BankSample& s : chain.Samples) {
    if (k == kSfxSlots || s.Told - 8 > static_cast<uint64_t>(INT32_MAX)) break;
    ++k;
    scanned.Slots.emplace_back();
    const int64_t start = static_cast<int64_t>(s.Start), end = start + static_cast<int64_t>(s.Told) - 1;
    scanned.Slots[static_cast<size_t>(k)] = {static_cast<int32_t>(std::min<int64_t>(start, INT32_MAX)),
                                             static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)),
                                             static_cast<int32_t>(std::min<int64_t>(end - start + 1, INT32_MAX))};
  }
  if (count) *count = static_cast<int16_t>(k);
  return scanned;
}

bool LooksLikeSoundBank(std::span<const uint8_t> bank) {
  return bank.size() >= 12 && std::memcmp(bank.data(), "RIFF", 4) == 0 && std::memcmp(bank.data() + 8, "WAVE", 4) == 0;
}

int16_t IndexSfxFile(SfxIndex& index, const std::string& path, BankChain* chain, BankOnDisk* file) {
  // Opening a bank reads it and changes nothing about the file.
  const std::optional<FileStamp> stamp = StampOf(path);
  const FileImage image = ReadWholeFile(path);
  const std::vector<uint8_t>& bank = image.Data;
  if (file) *file = {stamp ? stamp->Size : bank.size(), image.Compressed};
  if (!LooksLikeSoundBank(bank))
    throw ENotASoundBank(path + " is not a sound bank: it does not begin with a RIFF/WAVE image, as MAIN.SFX does");
  int16_t count = 0;
  BankChain read = ReadBankChain(bank);
  index = IndexOfChain(read, &count);
  if (chain) *chain = std::move(read);
  return count;
}

}  // namespace halvesk
