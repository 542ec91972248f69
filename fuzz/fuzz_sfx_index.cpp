// The sound bank index over any bytes, in memory and through its file.
#include <cstdint>
#include <cstdlib>

#include "fuzz_util.h"
#include "platform/errors.h"
#include "sound/sfx_index.h"

using namespace halvesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int16_t count = 0;
  const SfxIndex index = IndexSfxImage({data, size}, &count);
  if (count < 0 || count > kSfxSlots) std::abort();
  // Images follow each other from the bank's start; the last may run past
  // its end (playback refuses what the file cannot supply).
  int64_t next = 0;
  for (int k = 1; k <= count; ++k) {
    const SfxEntry e = index.Slot(k);
    if (e.Start != next || e.Length < 8 || e.End < e.Start || static_cast<uint64_t>(e.Start) >= size) std::abort();
    next = int64_t{e.End} + 1;
  }
  const std::string& path = fuzz::ScratchPath("bank.sfx");
  fuzz::WriteScratch(path, data, size);
  SfxIndex fromFile;
  try {
    IndexSfxFile(fromFile, path);
  } catch (const Exception&) {
  }
  return 0;
}
