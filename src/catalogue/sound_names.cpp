/*
 * Builds a table of names by game and sound ID from the list file and answers lookups from it.
 * Loading passes the whole text to the parser, which leaves the line syntax to ForEachGameListLine
 * and adds the range check for the game. A bad line throws, so a caller gets the whole table or
 * none.
 */
#include "catalogue/sound_names.h"

#include "anim/cue_list.h"
#include "catalogue/game_lists.h"
#include "platform/files.h"

namespace halvesk {

SoundNames ParseSoundNames(const std::string& text, const std::string& path) {
  SoundNames names;
  const RefuseLine refuse = [&](int line, const std::string& why) {
    throw ESoundNames(path + ", line " + std::to_string(line) + ": " + why);
  };
  ForEachGameListLine(text, "a sound ID", 1, refuse, [&](const GameListLine& l) {
    if (!SoundIdInRange(*GameOf(l.Game), l.Number))
      refuse(l.Line, "sound " + std::to_string(l.Number) + " lies outside TR" + std::to_string(l.Game) + "'s sound map (0 to " +
                         std::to_string(SoundIdCount(*GameOf(l.Game)) - 1) + ")");
    // A later line for the same ID replaces the earlier name.
    names.ByGame[l.Game][l.Number] = l.Fields[0];
  });
  return names;
}

std::string SoundNamesPath() { return DataFolder() + "soundnames.lst"; }

SoundNames LoadSoundNames(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const EInOutError& e) {
    // Asked only after the read has failed: a missing file means no names, but one that exists and
    // cannot be read is still an error.
    if (!FileExists(path)) return {};
    throw;
  }
  return ParseSoundNames(std::string(bytes.begin(), bytes.end()), path);
}

const std::string& SoundName(const SoundNames& names, Game game, int id) {
  // Static because the function returns a reference, which must outlive the call when there is no
  // name.
  static const std::string none;
  const auto g = names.ByGame.find(VersionOf(game));
  if (g == names.ByGame.end()) return none;
  const auto n = g->second.find(id);
  return n == g->second.end() ? none : n->second;
}

std::string SoundCaption(const SoundNames& names, Game game, int id) {
  const std::string& name = SoundName(names, game, id);
  return "Sound #" + std::to_string(id) + (name.empty() ? "" : ": " + name);
}

}  // namespace halvesk
