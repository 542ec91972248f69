// The catalogue reader over any text, for each game.
#include <cstdint>

#include "catalogue/catalogue.h"
#include "fuzz_util.h"
#include "platform/errors.h"
#include "platform/message_box.h"

using namespace halvesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The initializer runs for the first input alone, so the silent message handler stays in place
  // for the inputs after it.
  static const bool quiet = (SetMessageHandler([](const std::string&, const std::string&, MsgIcon) {}), true);
  (void)quiet;
  const std::string& path = fuzz::ScratchPath("trresources.lst");
  fuzz::WriteScratch(path, data, size);
  // An EConvertError counts as a proper refusal; another exception would escape and end the run.
  for (int game = 1; game <= 3; ++game) {
    Mov_Descrip names;
    try {
      LoadCatalogue(names, path, game);
    } catch (const EConvertError&) {
    }
  }
  return 0;
}
