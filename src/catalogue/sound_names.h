// Sound names: the file soundnames.lst beside the executable, one section a
// game, each line a sound ID and its name separated by a tab:
//
//   [TR2]
//   0	Lara: footstep
//
// Lines starting with # and empty lines are skipped. A game without a
// section, or an ID without a line, has no name. An ID past the game's sound
// map, a line that is not "ID<tab>name" or an unknown section is refused,
// naming the line.
#pragma once

#include <map>
#include <string>

#include "level/level.h"
#include "platform/errors.h"

namespace halvesk {

class ESoundNames : public Exception {
public:
  using Exception::Exception;
};

struct SoundNames {
  std::map<int, std::map<int, std::string>> ByGame;  // game (1 to 3) -> ID -> name
};

// soundnames.lst in the data folder.
std::string SoundNamesPath();

// Reads path; a file that does not exist gives no names.
SoundNames LoadSoundNames(const std::string& path);
SoundNames ParseSoundNames(const std::string& text, const std::string& path);

// The name of sound id in game, or "" when it has none.
const std::string& SoundName(const SoundNames& names, Game game, int id);

// "Sound #0: Lara: footstep", or "Sound #0" for a sound without a name.
std::string SoundCaption(const SoundNames& names, Game game, int id);

}  // namespace halvesk
