// A TR2 game's worth of files for the tests of the bank: the bank and three
// levels that share it.
#pragma once

#include <string>

namespace halvesk::testing {

// Writes into folder the bank MAIN.SFX (MakeTestBank(20)) and three cue
// levels that name its samples, one.tr2, two.tr2 and three.tr2 (each laid
// out a little apart). Returns the bank's path.
std::string WriteTestGame(const std::string& folder);

}  // namespace halvesk::testing
