#include "catalogue/catalogue.h"

#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace halvesk {
namespace {

const char* const kEndMarker = "  </moveables>";

// The text between the end of `open` and the next `close` after it; empty
// when either marker is missing or close lies before the piece's start.
std::string Piece(const std::string& line, const std::string& open, const std::string& close) {
  size_t at = line.find(open);
  size_t end = line.find(close);
  if (at == std::string::npos || end == std::string::npos) return {};
  size_t start = at + open.size();
  if (end < start) return {};
  return line.substr(start, end - start);
}

}  // namespace

const std::string& NameOf(const Mov_Descrip& names, uint32_t objectId) {
  static const std::string empty;
  return objectId < kCatalogueSize ? names.Names[objectId] : empty;
}

std::string MoveableCaption(const Mov_Descrip& names, uint32_t objectId) {
  const std::string& name = NameOf(names, objectId);
  return name.empty() ? "Object " + std::to_string(objectId) : name;
}

std::string CataloguePath() { return DataFolder() + "trresources.lst"; }

void LoadCatalogue(Mov_Descrip& names, const std::string& path, int gameVersion) {
  const std::optional<FileStamp> stamp = StampOf(path);
  if (!stamp) {
    ShowMessage("The Catalogue file doesn\u00B4t exist", "oops", MsgIcon::Warning);
    return;
  }
  Mov_Descrip::Source source{path, gameVersion, *stamp};
  if (names.LoadedFrom == source) return;
  // Names are a game's: none of another game's, read before, stays for an
  // ID this game's section does not list.
  names.LoadedFrom.reset();
  names.Names.fill(std::string());
  const std::string header = "<game id=\"TR" + std::to_string(gameVersion) + "\">";
  const std::vector<std::string> lines = ReadTextLines(path);
  size_t i = 0;
  while (i < lines.size() && lines[i] != header) ++i;
  if (i == lines.size()) {
    names.LoadedFrom = std::move(source);
    return;
  }
  i += 2;  // the header and the line after it
  // Past the end of the file every line reads as empty.
  auto lineAt = [&](size_t k) -> const std::string& {
    static const std::string empty;
    return k < lines.size() ? lines[k] : empty;
  };
  for (;; ++i) {
    const std::string& line = lineAt(i);
    if (line == kEndMarker) break;
    const int id = StrToInt(Piece(line, "\"", "\" na"));
    if (id >= 0 && id < kCatalogueSize) names.Names[static_cast<size_t>(id)] = Piece(line, "me=\"", "\" ic");
  }
  names.LoadedFrom = std::move(source);
}

void MoveableNameBook::Load(const std::string& path, Game game) {
  LoadCatalogue(games_[static_cast<size_t>(VersionOf(game) - 1)], path, VersionOf(game));
}

const Mov_Descrip& MoveableNameBook::For(Game game) const { return games_[static_cast<size_t>(VersionOf(game) - 1)]; }

}  // namespace halvesk
