// Sound data embedded after a level's layout, as any bytes: read for each
// game, damage told and never raised; data read whole is rewritten with its
// own records and must read back the same.
#include <cstdint>

#include "level/embedded_data.h"
#include "platform/errors.h"

using namespace halvesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Block trailing(Bytes(data, data + size));
  for (Game game : {Game::TR1, Game::TR2, Game::TR3}) {
    const std::shared_ptr<const EmbeddedData> d = ReadEmbeddedData(trailing, game);
    if (!d || d->Damaged()) continue;
    Bytes again;
    try {
      again = RewriteEmbeddedData(*d, trailing, d->Sounds, game);
    } catch (const Exception&) {
      continue;  // records whose fields the layout cannot write back (a range not in whole sectors)
    }
    const std::shared_ptr<const EmbeddedData> back = ReadEmbeddedData(Block(again), game);
    if (!back || back->Damaged() || !(back->Sounds == d->Sounds)) __builtin_trap();
  }
  return 0;
}
