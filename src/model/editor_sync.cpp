#include "model/editor_sync.h"

#include "anim/cue_list.h"

namespace halvesk {

EditorSync::EditorSync(LevelDocument& doc, Selection& picked, EditorState& editor)
    : doc_(doc), picked_(picked), editor_(editor) {
  docToken_ = doc_.Subscribe([this](const DocumentChange& change) { DocumentChanged(change); }, Listening::Keeper);
  pickToken_ = picked_.Subscribe([this](Selection::Part part) { SelectionChanged(part); }, Listening::Keeper);
}

EditorSync::~EditorSync() {
  doc_.Unsubscribe(docToken_);
  picked_.Unsubscribe(pickToken_);
}

void EditorSync::DocumentChanged(const DocumentChange& change) {
  switch (change.What) {
    case DocumentChange::Kind::Saved: return;  // the level is as it was
    case DocumentChange::Kind::Sounds:
      // The level defines other sounds: its sounds by row again; the
      // chosen sound stays chosen, defined or not.
      ListDefinedSounds();
      return;
    case DocumentChange::Kind::Opened: {
      // Another level: its defined sounds by row, nothing collected, and
      // its first moveable chosen (the drop-down shows it). The views read
      // that choice as they hear of the level, and hear of the choice
      // itself once they have all heard of the level.
      ListDefinedSounds();
      editor_.CommandsCurrent = false;
      editor_.NumSoundCommands = 0;
      editor_.FramesInAnimation = 0;
      picked_.Hold();
      picked_.Clear();
      const TR2_Nivel& level = doc_.Level();
      picked_.ChooseMoveable(level.NumMoveables > 0 && !level.Moveables.empty() ? 0 : -1);
      doc_.AfterReport([this] { picked_.Release(); });
      return;
    }
    case DocumentChange::Kind::Cues: {
      // An edit anywhere moves the words of this animation too: its
      // commands are collected again, and the picked row stays picked
      // while it still exists (after a Delete, the cue that followed).
      editor_.CommandsCurrent = false;
      if (picked_.Animation() < 0) return;
      Collect();
      if (picked_.Cue() >= editor_.NumSoundCommands) picked_.ChooseCue(-1);
      if (picked_.Command() >= static_cast<int32_t>(WalkBlock(doc_.Level(), picked_.Animation()).DeclaredRead())) picked_.ChooseCommand(-1);
      return;
    }
  }
}

void EditorSync::SelectionChanged(Selection::Part part) {
  if (part == Selection::Part::Moveable) {
    editor_.CurrentMoveable = picked_.Moveable();
    editor_.NumSoundCommands = 0;
    editor_.FramesInAnimation = 0;
  }
  if (part == Selection::Part::Animation) {
    if (picked_.Animation() < 0) {
      editor_.NumSoundCommands = 0;
      editor_.FramesInAnimation = 0;
      return;
    }
    editor_.CurrentAnimation = picked_.Animation();
    Collect();
  }
}

void EditorSync::ListDefinedSounds() {
  editor_.RowSoundIDs = {};
  const std::vector<int16_t> sounds = DefinedSounds(doc_.Level(), doc_.LevelGame());
  for (size_t i = 0; i < sounds.size() && i < editor_.RowSoundIDs.size(); ++i) editor_.RowSoundIDs[i] = sounds[i];
}

void EditorSync::Collect() {
  const TR2_Nivel& level = doc_.Level();
  editor_.FramesInAnimation = FrameCountOf(level, editor_);
  editor_.NumSoundCommands = CollectSoundCommands(level, editor_);
}

}  // namespace halvesk
