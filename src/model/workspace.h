// What the user works on: the open level, the game folder beside it, the
// game's sound bank, and what is chosen in the level, with the editor's
// working state kept equal to them. It owns them; the window's views read
// them and follow their reports, and change them only through their own
// operations.
#pragma once

#include "anim/sound_commands.h"
#include "model/bank_document.h"
#include "model/editor_sync.h"
#include "model/folder_document.h"
#include "model/level_document.h"
#include "model/selection.h"

namespace halvesk {

struct Workspace {
  // The open level with its path, game, file identity, edit history and
  // saved mark.
  LevelDocument Doc;
  // What the user has chosen in it; picks go through here.
  Selection Picked;
  // The chosen animation's collected commands and the level's sounds by
  // row, kept equal to the document and the selection: the keeper hears
  // their reports before any view does.
  EditorState Editor;
  EditorSync Sync{Doc, Picked, Editor};
  FolderDocument Folder;
  BankDocument Bank;
  BankFollowsSaves BankFollows{Doc, Bank};
};

}  // namespace halvesk
