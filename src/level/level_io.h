// Loading and saving a level file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_layout.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace halvesk {

// Writes level to path, plain, in the layout of game, followed by the bytes
// that followed the sample indices when it was loaded and, for a level that
// came in a container, what followed its stream. The previous content
// stays on disk until the new one is complete: on an error the file is as
// it was (see ReplaceFileContents, whose way of writing is returned). Once
// written, SamplesBase names where a TR1 level's samples now lie in the
// file (an added command moves them), so playback goes on finding them.
// With asContainer the file is written as a ZLIB container of the layout,
// the bytes after its stream put back. A level over 2 GiB is refused with
// code 103.
WriteWay SaveLevel(TR2_Nivel& level, const std::string& path, Game game, bool asContainer = false);

// Several levels written as SaveLevel writes each, all or none (see
// ReplaceFilesTogether): previous[i] is what levels[i]'s file held when it
// was read, put back should a later file fail.
struct LevelToSave {
  TR2_Nivel* Level = nullptr;
  std::string Path;
  Game Layout = Game::TR1;
  bool AsContainer = false;
};
std::vector<WriteWay> SaveLevels(std::span<const LevelToSave> levels, std::span<const std::vector<uint8_t>> previous);

// A level written as SaveLevel writes it, together with new samples put at
// the end of the game's sound bank, both or neither (ReplaceFilesTogether):
// the bank, which must still be Length bytes long, is appended to in place
// (the only bytes written to it are the new ones), then the level is put in
// place; a failure of either leaves both as they were.
struct BankAppend {
  std::string Path;
  uint64_t Length = 0;
  std::vector<std::span<const uint8_t>> Images;
};
WriteWay SaveLevelAndBank(TR2_Nivel& level, const std::string& path, Game game, bool asContainer, const BankAppend& bank);

// The message a refused file is told with: "This level only contains
// Textures" (caption "Wrong File", warning) or "Error Reading File" (caption
// "Error", error icon).
struct RefusalMessage {
  std::string Text, Caption;
  MsgIcon Icon;
};
RefusalMessage MessageFor(Refusal why);
// The whole text a refused file is told with: the message above, and for
// a file that is no level of the three games, why ("Error Reading File:
// NAME is not a PC level of TR1, TR2 or TR3: ...").
std::string RefusalText(Refusal why, const std::string& path);

// A level file read without changing it (the document's open, and the
// tool's reads): a ZLIB container inflated, what followed its stream kept
// in ContainerTail. Refused files come back without a Layout, with the
// message the editor shows. A file that ends before its layout does raises
// EInOutError code 100, saying which part it ends before ("The file ends
// before its sound details, as if cut short (PATH)"), or that it is empty;
// one whose counts ask for
// more than the whole file holds is of another layout, ELayoutMismatch.
// Errors name the file.
struct LevelFile {
  TR2_Nivel Level;
  uint32_t Version = 0;
  std::optional<Game> Layout;
  std::string Refusal;
  bool Compressed = false;
};
LevelFile ReadLevelFile(const std::string& path);
// The same, with the file's bytes as read given in fileBytes: the file is
// read once (left empty for a file refused from its first bytes).
LevelFile ReadLevelFile(const std::string& path, std::vector<uint8_t>& fileBytes);
// The same for a reader of the level's records alone (its cues, sound table,
// moveables and rooms: the folder's scan, compare): the opaque blocks
// (textiles, room geometry, meshes, frames, TR1's samples...), most of a
// level's bytes, are not read, and the level holds them empty, their counts
// kept (see ReadLevelRecords). Never to be saved.
LevelFile ReadLevelFileRecords(const std::string& path);

}  // namespace halvesk
