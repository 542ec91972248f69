// Loading and saving a level file.
#pragma once

#include <string>

#include "level/level.h"
#include "level/level_layout.h"
#include "platform/message_box.h"

namespace halvesk {

// Loads the level file at path into level and returns its GameVersion: 1, 2
// or 3, or -1 for a refused file (after showing why; level then keeps all but
// its Version, which holds the refused word, and the file is not written).
//
// The file's owner write permission is restored first, and a completed load
// rewrites the file with what it read (a ZLIB container as a fresh container
// of the same data, with whatever followed its stream). A file that may only
// be read, or whose rewrite fails, still loads and keeps its bytes. A file
// that ends before its layout does is refused with EInOutError code 100
// "Read beyond end of file". Errors name the file. On any error level is
// left exactly as it was and the file keeps its bytes.
int LoadLevel(TR2_Nivel& level, const std::string& path);

// Writes level to path, plain, in the layout of game,
// followed by the bytes that followed the sample indices when it was loaded.
// The previous content stays on disk until the new one is complete: on an
// error the file is as it was. Once written, SamplesBase names where a TR1
// level's samples now lie in the file (an added command moves them), so
// playback goes on finding them.
// With asContainer the file is written as a ZLIB container of the layout.
void SaveLevel(TR2_Nivel& level, const std::string& path, Game game, bool asContainer = false);

// The message a refused file is told with: "This level only contains
// Textures" (caption "Wrong File", warning) or "Error Reading File" (caption
// "Error", error icon).
struct RefusalMessage {
  std::string Text, Caption;
  MsgIcon Icon;
};
RefusalMessage MessageFor(Refusal why);

// A level file read without changing it: no attributes cleared, no rewrite
// (the command-line tool's reads). Refused files come back without a
// Layout, with the message the editor would show. File errors and files
// that end early raise, naming the file.
struct LevelFile {
  TR2_Nivel Level;
  uint32_t Version = 0;
  std::optional<Game> Layout;
  std::string Refusal;
  bool Compressed = false;
};
LevelFile ReadLevelFile(const std::string& path);

}  // namespace halvesk
