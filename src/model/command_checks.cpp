/*
 * Tests the open level, the selection, the bank and the folder, and turns the result into a Check
 * without changing any of them. Small predicates settle what is picked, and Need turns their
 * answer into an empty Check or one that carries the reason. The predicates about animations build
 * on AnimationChosen, which makes sure a level is open before the selection is read. The longer
 * checks return at the first condition that fails, so the order of their tests decides which
 * reason is shown.
 */
#include "model/command_checks.h"

#include "anim/cue_list.h"
#include "level/embedded_data.h"
#include "level/game_rules.h"

namespace halvesk {
namespace {

constexpr const char* kOpenLevel = "Open a level first";
constexpr const char* kPickCommand = "Pick a command first";

// The caller builds the reason even when the operation can run, and it is then dropped, so the
// expression for it must be valid in both cases. An empty Why is what makes a Check enabled.
Check Need(bool can, std::string why) { return can ? Check{} : Check{std::move(why), {}}; }

// Animations count from 0 and a negative index means none, so animation 0 is a real choice.
bool AnimationChosen(const Workspace& w) { return w.Doc.IsOpen() && w.Picked.Animation() >= 0; }

// The picked row of the chosen animation's commands, when it is one.
const SoundCommandEntry* PickedRow(const Workspace& w) {
  const int32_t row = w.Picked.Cue();
  const EditorState& e = w.Editor;
  // The count and the vector's size are both tested: choosing another moveable sets the count to 0
  // and leaves the entries where they are. With a count of 3, rows 0 to 2 pass and row 3 gives
  // null.
  if (!AnimationChosen(w) || row < 0 || row >= e.NumSoundCommands || static_cast<size_t>(row) >= e.SoundCommands.size()) return nullptr;
  return &e.SoundCommands[static_cast<size_t>(row)];
}

bool DamagedRowPicked(const Workspace& w) {
  const SoundCommandEntry* row = PickedRow(w);
  return row && row->Damaged;
}

// A cue of the chosen animation is picked, one the game reads.
bool CuePicked(const Workspace& w) { return AnimationChosen(w) && w.Picked.Cue() >= 0 && !DamagedRowPicked(w); }

// A damaged row is picked but is no cue, so it gets its own reason instead of a request to pick
// something.
std::string PickCue(const Workspace& w) {
  return DamagedRowPicked(w) ? "The picked row is no cue (a damaged block): it cannot be edited" : kPickCommand;
}

// Why the sound in hand is none: what was typed for it, or else otherwise.
std::string SoundNeed(const Workspace& w, const std::string& otherwise) {
  // The conditional yields a temporary string, which the const reference keeps alive to the end of
  // the function.
  const std::string& problem = w.Doc.IsOpen() ? w.Picked.SoundProblem() : std::string();
  return problem.empty() ? otherwise : problem;
}

// Having a value is the test, not the value itself, so sound 0 counts as in hand.
bool SoundInHand(const Workspace& w) { return w.Doc.IsOpen() && w.Picked.Sound().has_value(); }

// A command of the chosen animation that the game reads is picked.
bool CommandPicked(const Workspace& w) {
  // The negative test comes before the cast, and the block is walked only for a chosen animation.
  // If the game reads 4 commands, places 0 to 3 pass.
  return AnimationChosen(w) && w.Picked.Command() >= 0 &&
         static_cast<size_t>(w.Picked.Command()) < WalkBlock(w.Doc.Level(), w.Picked.Animation()).DeclaredRead();
}

}  // namespace

Check CanSave(const Workspace& w) { return Need(w.Doc.IsOpen(), kOpenLevel); }

Check CanOpenBank(const Workspace& w) {
  // With no level open a bank may be opened, and the game's rules are not asked for.
  return Need(!w.Doc.IsOpen() || RulesOf(w.Doc.LevelGame()).NeedsBank(), "TR1 levels hold their own samples: they play from no sound bank");
}

Check CanUndo(const Workspace& w) { return Need(w.Doc.History().CanUndo(), "Nothing to undo"); }
Check CanRedo(const Workspace& w) { return Need(w.Doc.History().CanRedo(), "Nothing to redo"); }
Check CanRetarget(const Workspace& w) { return Need(w.Doc.IsOpen(), kOpenLevel); }
Check CanCopyCues(const Workspace& w) { return Need(AnimationChosen(w), "Pick an animation first"); }
Check CanPasteCues(const Workspace& w) { return Need(AnimationChosen(w), "Pick an animation first"); }

Check CanAddCue(const Workspace& w) {
  // A problem with the typed sound is shown before the general request, even when the animation is
  // missing too.
  return Need(AnimationChosen(w) && SoundInHand(w),
              SoundNeed(w, "Pick an animation, and a sound under \"Used Sounds Levels:\" or its ID, first"));
}

Check CanReplaceCue(const Workspace& w) {
  // The reasons go from the most specific to the least: a damaged row, then a problem with the
  // typed sound, then the general request.
  return Need(CuePicked(w) && SoundInHand(w),
              DamagedRowPicked(w) ? PickCue(w)
                                  : SoundNeed(w, "Pick a command, and a sound under \"Used Sounds Levels:\" or its ID, first"));
}

Check CanUpdateCue(const Workspace& w) { return Need(CuePicked(w), PickCue(w)); }
Check CanDeleteCue(const Workspace& w) { return Need(CuePicked(w), PickCue(w)); }
Check CanAddCommand(const Workspace& w) { return Need(AnimationChosen(w), "Pick an animation first"); }
// This goes by the place among commands of every kind, not by the cue row that the cue checks
// read.
Check CanChangeCommand(const Workspace& w) { return Need(CommandPicked(w), kPickCommand); }
Check CanDeleteCommand(const Workspace& w) { return Need(CommandPicked(w), kPickCommand); }
Check CanPlayCue(const Workspace& w) { return Need(CuePicked(w), kPickCommand); }

Check CanPlaySound(const Workspace& w) {
  const std::optional<int16_t> sound = w.Picked.Sound();
  // A sound can stay chosen when the level does not define it, so its definition is looked up
  // here. The optional must hold a value before it is dereferenced.
  return Need(w.Doc.IsOpen() && sound && SoundDefined(w.Doc.Level(), w.Doc.LevelGame(), *sound), "Pick a sound first");
}

Check CanAddSoundFromLevel(const Workspace& w) { return Need(w.Doc.IsOpen(), kOpenLevel); }
Check CanRemoveUnused(const Workspace& w) { return Need(w.Doc.IsOpen(), kOpenLevel); }

Check CanImportWav(const Workspace& w) {
  if (!w.Doc.IsOpen()) return {kOpenLevel, {}};
  const TR2_Nivel& level = w.Doc.Level();
  // Damaged embedded data refuses the import whatever the game, before the bank is considered.
  if (level.Embedded && level.Embedded->Damaged()) return {"The level's sound data embedded for TRX is damaged: " + level.Embedded->Damage, {}};
  // From here on the import is enabled in every case and only the Note differs. It stays empty
  // when the game needs no bank or the level already has embedded data.
  if (RulesOf(w.Doc.LevelGame()).NeedsBank() && !level.Embedded) {
    if (w.Bank.IsOpen())
      return {{}, "The WAV becomes a new sample at the end of the game's MAIN.SFX, written together with the level when it is saved "
                  "(every other sample keeps its number), or is embedded for TRX"};
    return {{}, "TR2 and TR3 levels keep no samples: their sounds live in the game's MAIN.SFX. Open it (File, Open SFX...) to add "
                "the WAV to it; or the WAV can be embedded for TRX, which only TRX plays"};
  }
  return {};
}

Check CanPlayBankSample(const Workspace& w) { return Need(w.Bank.IsOpen(), "Open the game's MAIN.SFX with File, Open SFX... first"); }

Check CanReplaceBankSample(const Workspace& w) {
  if (!w.Bank.IsOpen()) return {"Open the game's MAIN.SFX with File, Open SFX... first", {}};
  if (w.Bank.File().Compressed) return {w.Bank.Path() + " came in a ZLIB container, which the games do not read", {}};
  // A replacement changes where the bank ends, after which samples waiting
  // for the level's save would be appended.
  if (w.Doc.WaitingBankSamples()) return {"Save the level first: its new sounds wait to be appended to the bank", {}};
  return {};
}

Check CanUndoBank(const Workspace& w) {
  // An empty history is named first, so the advice to save appears only when there is a step to
  // undo.
  if (!w.Bank.CanUndo()) return {"Nothing to undo in the bank", {}};
  if (w.Doc.WaitingBankSamples()) return {"Save the level first: its new sounds wait to be appended to the bank", {}};
  return {};
}

Check CanRedoBank(const Workspace& w) {
  if (!w.Bank.CanRedo()) return {"Nothing to redo in the bank", {}};
  if (w.Doc.WaitingBankSamples()) return {"Save the level first: its new sounds wait to be appended to the bank", {}};
  return {};
}

Check CanApplyToLevels(const Workspace& w) {
  // Moveable 0 is valid. A folder without a level read yet is refused, but the end of the scan is
  // not waited for.
  return Need(w.Doc.IsOpen() && w.Picked.Moveable() >= 0 && !w.Folder.Folder().empty() && !w.Folder.Levels().empty(),
              "Open a game folder and choose a moveable first");
}

}  // namespace halvesk
