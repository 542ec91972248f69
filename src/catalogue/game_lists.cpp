/*
 * Walks a list's text once, remembers which game the current section names, and hands the entries
 * to the callback in file order. It relies on refuse to throw, since the code after each call
 * takes the line as good. Entries before a bad line have already been delivered by then.
 */
#include "catalogue/game_lists.h"

#include <charconv>
#include <cstdio>

namespace halvesk {

void ForEachGameListLine(const std::string& text, const std::string& numberWord, size_t fields, const RefuseLine& refuse,
                         const std::function<void(const GameListLine&)>& each) {
  int game = 0;
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line == "[TR1]" || line == "[TR2]" || line == "[TR3]") {
        game = line[3] - '0';
        continue;
      }
      refuse(number, "unknown section " + line + " (expected [TR1], [TR2] or [TR3])");
    }
    if (game == 0) refuse(number, "a name before the first section");
    GameListLine read;
    read.Line = number;
    read.Game = game;
    const size_t tab = line.find('\t');
    // Without a tab the range is empty and from_chars reports an error. The number must end right
    // at the tab: "12a" is refused, while "-1" passes and is left to the caller.
    const auto [at, error] = std::from_chars(line.data(), line.data() + (tab == std::string::npos ? 0 : tab), read.Number);
    if (tab == std::string::npos || tab == 0 || error != std::errc() || at != line.data() + tab || tab + 1 >= line.size())
      refuse(number, "expected " + numberWord + ", a tab and a name");
    for (size_t from = tab + 1;;) {
      // The last field allowed takes the rest of the line, so a further tab stays in it and is
      // refused below as 0x09. Fewer fields than asked for are accepted.
      const size_t next = read.Fields.size() + 1 < fields ? line.find('\t', from) : std::string::npos;
      read.Fields.push_back(line.substr(from, next == std::string::npos ? std::string::npos : next - from));
      if (read.Fields.back().empty()) refuse(number, "an empty field");
      if (next == std::string::npos) break;
      from = next + 1;
    }
    // The cast keeps UTF-8 bytes above 0x7F from turning negative where char is signed, which
    // would count them as control characters.
    for (const std::string& field : read.Fields)
      for (const char c : field)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char code[8];
          std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          refuse(number, std::string("the name holds a control character (") + code + ")");
        }
    each(read);
  }
}

}  // namespace halvesk
