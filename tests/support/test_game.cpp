/*
 * Fills a folder with a generated bank and three levels whose bytes vary only through k.
 */
#include "support/test_game.h"

#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"

namespace halvesk::testing {

std::string WriteTestGame(const std::string& folder) {
  // Joined with a plain slash, so on Windows it is spelled unlike TempDir::File's paths.
  const std::string bank = folder + "/MAIN.SFX";
  WriteBytes(bank, MakeTestBank(20).Bytes);
  const char* names[] = {"one.tr2", "two.tr2", "three.tr2"};
  for (int k = 0; k < 3; ++k) WriteBytes(folder + "/" + names[k], CueLevelBytes(2, k));
  return bank;
}

}  // namespace halvesk::testing
