// Everything the editor keeps from start to exit: the workspace (the
// level, the game folder, the sound bank, the selection), the names, the
// recovery of unsaved edits and the window's own values. The windows take
// it by reference.
#pragma once

#include <optional>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/effect_names.h"
#include "catalogue/sound_names.h"
#include "model/recovery.h"
#include "model/workspace.h"
#include "platform/files.h"

namespace halvesk {

struct WindowState {
  // The user has been told that a save had to write the level in place
  // (its folder takes no new file).
  bool ToldInPlace = false;
  // The sound and effect names files as last read, so an unchanged one is not read again.
  std::optional<FileStamp> SoundNamesStamp, EffectNamesStamp;
};

struct Program : Workspace {
  MoveableNameBook Names;  // each game's moveable names, made ready as a level opens
  SoundNames SoundNameBook;  // the sounds' names, read again with each level when their file changed
  EffectNames EffectNameBook;  // the effects' names, read as the sounds' names are
  WindowState Window;
  // Writes the open level's recovery file off the window's thread.
  RecoveryKeeper Recovery;
  // Where trresources.lst and Readme.txt are looked for: the executable's
  // folder, or the share folder of its installation, with the trailing
  // separator.
  std::string DataFolder = halvesk::DataFolder();
  // Where the window keeps what it remembers between runs (its size and
  // place, the tab shown, the recent levels, the folders last used): an
  // INI file, or the desktop's usual place when empty.
  std::string SettingsFile;
};

}  // namespace halvesk
