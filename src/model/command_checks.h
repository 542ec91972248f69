// Whether each operation a user can start may run now, over the workspace,
// and if not why, in the words the window shows beside its control. One
// check per operation; the window's action handler applies them all.
#pragma once

#include <string>

#include "model/workspace.h"

namespace halvesk {

// Enabled, or why not; Note is what an enabled control says of itself.
struct Check {
  std::string Why;
  std::string Note;
  bool Enabled() const { return Why.empty(); }
};

// File.
Check CanSave(const Workspace& w);
Check CanOpenBank(const Workspace& w);
// Edit.
Check CanUndo(const Workspace& w);
Check CanRedo(const Workspace& w);
Check CanRetarget(const Workspace& w);
Check CanCopyCues(const Workspace& w);
Check CanPasteCues(const Workspace& w);
// The cue panel: the chosen animation's cues.
Check CanAddCue(const Workspace& w);
Check CanReplaceCue(const Workspace& w);
Check CanUpdateCue(const Workspace& w);
Check CanDeleteCue(const Workspace& w);
Check CanPlayCue(const Workspace& w);
// The Commands view: the chosen animation's commands of every kind.
Check CanAddCommand(const Workspace& w);
Check CanChangeCommand(const Workspace& w);
Check CanDeleteCommand(const Workspace& w);
// The level's sounds.
Check CanPlaySound(const Workspace& w);
Check CanAddSoundFromLevel(const Workspace& w);
Check CanImportWav(const Workspace& w);
Check CanRemoveUnused(const Workspace& w);
// The bank.
Check CanPlayBankSample(const Workspace& w);
Check CanReplaceBankSample(const Workspace& w);
Check CanUndoBank(const Workspace& w);
Check CanRedoBank(const Workspace& w);
// The game folder.
Check CanApplyToLevels(const Workspace& w);

}  // namespace halvesk
