// Everything the editor keeps from start to exit, in one place: the level
// document (the level record and the state tied to it, its edit history
// among it), the names, the sound bank index and the window's own values. The windows take it by reference.
#pragma once

#include <optional>
#include <string>

#include "anim/edit_history.h"
#include "anim/sound_commands.h"
#include "catalogue/catalogue.h"
#include "catalogue/sound_names.h"
#include "level/level.h"
#include "model/editor_sync.h"
#include "model/game_carry.h"
#include "model/game_folder.h"
#include "model/level_document.h"
#include "model/recovery.h"
#include "model/selection.h"
#include "platform/files.h"
#include "sound/sfx_index.h"

namespace halvesk {

struct WindowState {
  std::string SfxPath;    // the bank last opened; empty until one is
  // The user has been told that a save had to write the level in place
  // (its folder takes no new file).
  bool ToldInPlace = false;
  // The sound names file as last read, so an unchanged one is not read again.
  std::optional<FileStamp> SoundNamesStamp;
};

struct Program {
  // The open level with its path, game, file identity, edit history and
  // saved mark; every view follows its change reports.
  LevelDocument Doc;
  // What the user has chosen in it; picks go through here.
  Selection Picked;
  // The chosen animation's collected commands and the level's sounds by
  // row, kept equal to the document and the selection before any view is
  // told of a change.
  EditorState Editor;
  EditorSync Sync{Doc, Picked, Editor};
  MoveableNameBook Names;  // each game's moveable names, made ready as a level opens
  SoundNames SoundNameBook;  // the sounds' names, read again with each level when their file changed
  SfxIndex Sfx;
  WindowState Window;
  // The game folder open beside the level (the Levels panel), and the
  // previous bytes of the levels Apply to Levels last wrote, which the
  // user may put back (kept on disk for later runs too).
  GameFolder Folder;
  std::vector<PreviousFile> CarryBackup = KeptCarryBackup();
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
