// Moveable names: the catalogue file trresources.lst beside the executable,
// one section per game:
//
//   <game id="TR2">
//     <moveables>
//       <moveable id="0" name="Lara" icon=""/>
//     </moveables>
//
// The header line must match exactly; the line after it is skipped; each
// entry line is cut at the first `"` and `" na` (the ID) and at `me="` and
// `" ic` (the name); the section ends at the exact line `  </moveables>`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "level/level.h"
#include "platform/files.h"

namespace halvesk {

constexpr int kCatalogueSize = 400;

struct Mov_Descrip {
  std::array<std::string, kCatalogueSize> Names;

  // The file and section the names were last read from in full. Reading the
  // same unchanged file for the same game again would store the same names,
  // so LoadCatalogue skips it: opening level after level stays instant.
  struct Source {
    std::string Path;
    int Game = 0;
    FileStamp Stamp;
    friend bool operator==(const Source&, const Source&) = default;
  };
  std::optional<Source> LoadedFrom;
};

// The name of an object ID; IDs of 400 and above have the empty name.
const std::string& NameOf(const Mov_Descrip& names, uint32_t objectId);

// What a moveable is shown as: its name, or "Object 123" (its object ID)
// where the catalogue has none.
std::string MoveableCaption(const Mov_Descrip& names, uint32_t objectId);

// The catalogue path: the executable's folder and "trresources.lst".
std::string CataloguePath();

// Makes names those of gameVersion's section (1, 2 or 3): the IDs it does
// not list have no name, whatever was read before. A missing file shows "The Catalogue file doesn´t
// exist" and changes nothing; a missing section changes nothing quietly. An ID
// that is not a decimal integer (a blank line, or the file ending before the
// end marker) raises EConvertError; the names stored before it stay.
void LoadCatalogue(Mov_Descrip& names, const std::string& path, int gameVersion);

// The names of each game's moveables, each game's table read from its own
// section of the catalogue (again only when the file changed): a TR2 and a
// TR3 level, open at once or one after the other, each name their moveables
// from their own game.
class MoveableNameBook {
public:
  // LoadCatalogue into game's table.
  void Load(const std::string& path, Game game);
  // game's names.
  const Mov_Descrip& For(Game game) const;

private:
  std::array<Mov_Descrip, 3> games_;
};

}  // namespace halvesk
