// Keeps the editor's working state (the chosen moveable and animation, the
// animation's frame count and its collected play-sound commands, the level
// sounds by row) equal to the document and the selection. It hears each
// report as a keeper, before any view, so every view that reads the editor
// state on a report reads it current; no view writes it.
//
// What it decides besides: a level just opened has its first moveable
// chosen and no sound (the views hear of the level first, then of the
// choice); after a cue edit the picked cue stays picked where its row
// still exists.
#pragma once

#include "anim/sound_commands.h"
#include "model/level_document.h"
#include "model/selection.h"

namespace halvesk {

class EditorSync {
public:
  EditorSync(LevelDocument& doc, Selection& picked, EditorState& editor);
  ~EditorSync();
  EditorSync(const EditorSync&) = delete;
  EditorSync& operator=(const EditorSync&) = delete;

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void Collect();
  void ListDefinedSounds();

  LevelDocument& doc_;
  Selection& picked_;
  EditorState& editor_;
  int docToken_ = -1, pickToken_ = -1;
};

}  // namespace halvesk
