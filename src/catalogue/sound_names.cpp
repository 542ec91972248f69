/*
 * Turns the text of a sound name list into one map of names per game and answers lookups in it.
 * ParseSoundNames files each name under the last section seen and throws at the first bad line, so
 * a caller gets the whole list or none of it. A lookup without a match gives an empty string,
 * which SoundCaption leaves out.
 */
#include "catalogue/sound_names.h"

#include <charconv>
#include <cstdio>

#include "anim/cue_list.h"
#include "platform/files.h"

namespace halvesk {

SoundNames ParseSoundNames(const std::string& text, const std::string& path) {
  SoundNames names;
  int game = 0;
  // A UTF-8 byte-order mark, as some editors write one, is no part of the
  // first line.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  // number counts skipped lines too, so an error names the line as a text editor shows it.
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
    // The number must run right up to the tab, so 12x before it is refused; without a tab,
    // from_chars gets an empty range and fails.
    if (tab == std::string::npos || tab == 0 || error != std::errc() || at != line.data() + tab || tab + 1 >= line.size())
      refuse("expected a sound ID, a tab and a name");
    if (!SoundIdInRange(*GameOf(game), id))
      refuse("sound " + std::to_string(id) + " lies outside TR" + std::to_string(game) + "'s sound map (0 to " +
             std::to_string(SoundIdCount(*GameOf(game)) - 1) + ")");
    std::string name = line.substr(tab + 1);
    // A tab or another control character inside a name would break the
    // tool's tab-separated columns and the window's one-line captions.
    for (const char c : name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        refuse(std::string("the name holds a control character (") + code + ")");
      }
    // When an ID is repeated within a game, the later line's name replaces the earlier one.
    names.ByGame[game][id] = std::move(name);
  }
  return names;
}

std::string SoundNamesPath() { return DataFolder() + "soundnames.lst"; }

SoundNames LoadSoundNames(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const EInOutError& e) {
    // Existence is asked only after the read has failed, so a file that is there but cannot be
    // read still raises.
    if (!FileExists(path)) return {};
    throw;
  }
  return ParseSoundNames(std::string(bytes.begin(), bytes.end()), path);
}

// The reference points into names or to a static empty string, so it must not outlive names.
const std::string& SoundName(const SoundNames& names, Game game, int id) {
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
