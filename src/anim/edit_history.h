// Undo and redo of the edits of a level's cues and of its sound table.
//
// Every cue edit (add, replace, update, delete) changes only the anim command
// stream, its word count and the AnimCommand and NumAnimCommands of the
// animations whose blocks it touches or moves; a sound table edit (a sound
// brought in, imported, removed or its settings changed) only the sound
// maps, the sound details, the sample indices and TR1's samples. An edit
// run through the history is recorded as the exact difference it made to
// those fields, so undoing it gives back the level's bytes as they were,
// and redoing it gives back the bytes after the edit; the rest of the level
// is never touched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/level.h"

namespace halvesk {

// The level's sound table as it stands: what a sound table edit changes.
// TR1's samples are a shared block, so a copy costs no sample bytes.
struct SoundTableCopy {
  std::array<int16_t, kSoundMapTR1Size> SoundMapTR1{};
  std::array<int16_t, kSoundMapTR2Size> SoundMapTR2{};
  uint32_t NumSoundDetails = 0;
  std::vector<TR2_SoundDetails> SoundDetails;
  uint32_t NumSampleIndices = 0;
  std::vector<uint32_t> SampleIndices;
  uint32_t NumSamples = 0;
  Block Samples;
  // The bytes after the layout, with the sounds embedded there for TRX.
  Block Trailing;
  std::shared_ptr<const EmbeddedData> Embedded;

  static SoundTableCopy Of(const TR2_Nivel& level);
  void PutBack(TR2_Nivel& level) const;
  friend bool operator==(const SoundTableCopy& a, const SoundTableCopy& b);
};

// What one edit changed.
struct CueChange {
  std::string Label;       // what the user did: "Add Sound # 12 Frame: 3"
  std::string MergeKey;    // a run of edits with the same key is one change (see Do)
  int32_t Animation = -1;  // the level animation the edit was made in
  // AnimCommands[At, At + Before.size()) became After.
  size_t At = 0;
  std::vector<int16_t> Before, After;
  uint32_t WordsBefore = 0, WordsAfter = 0;  // NumAnimCommandWords
  struct Fields {
    uint32_t Index;  // in Animations
    uint16_t AnimCommandBefore, AnimCommandAfter;
    uint16_t NumBefore, NumAfter;
  };
  std::vector<Fields> Animations;
  // The sound table before and after, when the edit changed it.
  std::shared_ptr<const SoundTableCopy> SoundsBefore, SoundsAfter;

  bool CuesChanged() const { return Before != After || WordsBefore != WordsAfter || !Animations.empty(); }
  bool SoundsChanged() const { return SoundsBefore != nullptr; }
  bool Empty() const { return !CuesChanged() && !SoundsChanged(); }
};

class EditHistory {
public:
  // Runs edit on level and records what it changed under label. Returns what
  // edit returned. An edit that changes nothing is not recorded; one that
  // raises, or returns false, is taken back whole (the level, the history
  // and what can be redone stay as they were; an error goes on to the
  // caller): a set of edits applies whole or not at all.
  //
  // With a merge key, an edit that follows one of the same key (nothing
  // undone, nothing saved in between) and rewrites the same words in place
  // joins it: the run is undone as one change, under the latest label. A
  // run that comes back to where it started is dropped.
  bool Do(TR2_Nivel& level, std::string label, int32_t animation, const std::function<bool(TR2_Nivel&)>& edit,
          const std::string& mergeKey = {});

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < changes_.size(); }
  // The label of the edit Undo or Redo would act on; empty when none.
  std::string UndoLabel() const;
  std::string RedoLabel() const;
  // The edit Undo or Redo would act on; null when none.
  const CueChange* NextUndo() const { return CanUndo() ? &changes_[done_ - 1] : nullptr; }
  const CueChange* NextRedo() const { return CanRedo() ? &changes_[done_] : nullptr; }
  // Undoes or redoes one edit; returns the level animation it was made in,
  // or -1 when there was nothing to do.
  int32_t Undo(TR2_Nivel& level);
  int32_t Redo(TR2_Nivel& level);

  // A level was opened: nothing before it can be undone, and it is saved.
  void Clear();
  // The level was saved as it is now.
  void MarkSaved() { saved_ = static_cast<std::ptrdiff_t>(done_); }
  // The level differs from its file in a way no undo reaches (edits
  // brought back from a recovery file).
  void MarkUnsaved() { saved_ = -1; }
  // True when the level is as it was last saved (or opened).
  bool AtSaved() const { return saved_ == static_cast<std::ptrdiff_t>(done_); }
  size_t Size() const { return changes_.size(); }
  // How many edits are done (not undone): one more after an edit that was
  // recorded.
  size_t Done() const { return done_; }

private:
  std::vector<CueChange> changes_;  // [0, done_) done, [done_, size) undone
  size_t done_ = 0;
  std::ptrdiff_t saved_ = 0;  // how many were done when last saved; -1 when that state is gone
};

}  // namespace halvesk
