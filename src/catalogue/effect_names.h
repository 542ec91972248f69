// Effect names: the file effectnames.lst beside the executable, one section
// a game, each line an effect's number, its name and, where the effect
// plays sounds of its own, their sound IDs:
//
//   [TR2]
//   6	Chandelier	278
//
// An effect command's word holds the effect's number in its low 14 bits;
// TR3 reads the top two as the foot of its footprint effect. A number
// without a line is no effect of that game, shown as "Effect N". Lines the
// file cannot mean are refused as soundnames.lst's are, naming the line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "level/level.h"
#include "platform/errors.h"

namespace halvesk {

class EEffectNames : public Exception {
public:
  using Exception::Exception;
};

struct EffectName {
  std::string Name;
  std::vector<int16_t> Sounds;  // the sounds it plays itself, the first first; none for most
};

struct EffectNames {
  std::map<int, std::map<int, EffectName>> ByGame;  // game (1 to 3) -> number -> effect
};

// effectnames.lst in the data folder.
std::string EffectNamesPath();

// Reads path; a file that does not exist gives no names.
EffectNames LoadEffectNames(const std::string& path);
EffectNames ParseEffectNames(const std::string& text, const std::string& path);

// The effect a game defines under number, or nothing.
const EffectName* FindEffect(const EffectNames& names, Game game, int number);
// Its name, or "Effect N" for a number the game does not define.
std::string EffectCaption(const EffectNames& names, Game game, int number);

// The effect's number in an effect command's word (its low 14 bits).
inline int EffectNumberOf(int16_t word) { return static_cast<uint16_t>(word) & 0x3FFF; }
// TR3's footprint effect reads the word's top two bits as the foot: 0x4000
// the left one, anything else the right (tomb3's AddFootprint). Nothing
// for another effect or game.
std::optional<std::string> FootOf(Game game, int16_t word);

// The sounds animation's effect commands at frame `frame` (shown, from 1)
// play themselves, as the game's effect routines do: the first sound of
// each such effect that plays one, in block order.
std::vector<int16_t> EffectSoundsAtFrame(const TR2_Nivel& level, Game game, int32_t animation, int frame, const EffectNames& effects);

}  // namespace halvesk
