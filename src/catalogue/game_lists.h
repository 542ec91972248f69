// The data folder's lists by game (soundnames.lst, effectnames.lst): one
// section a game, [TR1], [TR2] and [TR3], each line a number, a tab and a
// name, and for some lists more tab-separated fields. Lines starting with #
// and empty lines are skipped; a UTF-8 byte-order mark and CR line ends are
// taken as editors write them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace halvesk {

// Raises the list's own error for the line (numbered from 1): it does not return.
using RefuseLine = std::function<void(int line, const std::string& why)>;

struct GameListLine {
  int Line = 0;  // from 1
  int Game = 0;  // 1 to 3
  int Number = 0;
  std::vector<std::string> Fields;  // the name, then any further fields; none is empty
};

// Calls each for every line of text that lies in a section, its fields cut
// at the first fields - 1 tabs. Refused, through refuse: an unknown
// section, a line before the first section, one that is not "NUMBER<tab>
// name[<tab>field…]" ("expected " + numberWord + ", a tab and a name"), an
// empty field, and a field holding a control character, a further tab
// among them (it would break the tool's columns and the window's captions).
void ForEachGameListLine(const std::string& text, const std::string& numberWord, size_t fields, const RefuseLine& refuse,
                         const std::function<void(const GameListLine&)>& each);

}  // namespace halvesk
