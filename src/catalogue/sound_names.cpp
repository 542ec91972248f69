#include "catalogue/sound_names.h"

#include <charconv>

#include "anim/cue_list.h"
#include "platform/files.h"

namespace halvesk {

SoundNames ParseSoundNames(const std::string& text, const std::string& path) {
  SoundNames names;
  int game = 0;
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto refuse = [&](const std::string& why) {
      throw ESoundNames(path + ", line " + std::to_string(number) + ": " + why);
    };
    if (line[0] == '[') {
      if (line == "[TR1]" || line == "[TR2]" || line == "[TR3]") {
        game = line[3] - '0';
        continue;
      }
      refuse("unknown section " + line + " (expected [TR1], [TR2] or [TR3])");
    }
    if (game == 0) refuse("a name before the first section");
    const size_t tab = line.find('\t');
    int id = -1;
    const auto [at, error] = std::from_chars(line.data(), line.data() + (tab == std::string::npos ? 0 : tab), id);
    if (tab == std::string::npos || tab == 0 || error != std::errc() || at != line.data() + tab || tab + 1 >= line.size())
      refuse("expected a sound ID, a tab and a name");
    if (!SoundIdInRange(game, id))
      refuse("sound " + std::to_string(id) + " lies outside TR" + std::to_string(game) + "'s sound map (0 to " +
             std::to_string(SoundIdCount(game) - 1) + ")");
    names.ByGame[game][id] = line.substr(tab + 1);
  }
  return names;
}

std::string SoundNamesPath() { return DataFolder() + "soundnames.lst"; }

SoundNames LoadSoundNames(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const EInOutError& e) {
    if (!FileExists(path)) return {};
    throw;
  }
  return ParseSoundNames(std::string(bytes.begin(), bytes.end()), path);
}

const std::string& SoundName(const SoundNames& names, int game, int id) {
  static const std::string none;
  const auto g = names.ByGame.find(game);
  if (g == names.ByGame.end()) return none;
  const auto n = g->second.find(id);
  return n == g->second.end() ? none : n->second;
}

std::string SoundCaption(const SoundNames& names, int game, int id) {
  const std::string& name = SoundName(names, game, id);
  return "Sound #" + std::to_string(id) + (name.empty() ? "" : ": " + name);
}

}  // namespace halvesk
