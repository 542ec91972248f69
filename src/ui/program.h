// Everything the editor keeps from start to exit, in one place: the level
// record and the state tied to it (its edit history among it), the names, the sound bank index and the
// window's own values. The windows take it by reference.
#pragma once

#include <optional>
#include <string>

#include "anim/edit_history.h"
#include "anim/sound_commands.h"
#include "catalogue/catalogue.h"
#include "level/level.h"
#include "platform/files.h"
#include "sound/sfx_index.h"

namespace halvesk {

struct WindowState {
  std::string LevelPath;  // the level last opened; Save writes it
  std::string SfxPath;    // the bank last opened; empty until one is
  int GameVersion = 0;    // 1, 2, 3 once a level is open; 0 before any
  bool Unsaved = false;   // the level in memory differs from LevelPath's
  // The level file as it was when opened or last saved, so that Save can
  // tell whether another program has changed it since.
  std::optional<FileStamp> LevelStamp;
  // The user has been told that a save had to write the level in place
  // (its folder takes no new file).
  bool ToldInPlace = false;
};

struct Program {
  TR2_Nivel Level;
  EditorState Editor;
  EditHistory History;  // the cue edits made since the level was opened
  Mov_Descrip Names;
  SfxIndex Sfx;
  WindowState Window;
  // Where trresources.lst and Readme.txt are looked for: the executable's
  // folder, or the share folder of its installation, with the trailing
  // separator.
  std::string DataFolder = halvesk::DataFolder();
};

}  // namespace halvesk
