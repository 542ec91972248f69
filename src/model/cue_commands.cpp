/*
 * Checks an edit of an animation's cues, runs it through the document and works out which cue to
 * pick next. RunCueEdit repeats the check itself, and its edit function relies on that when it
 * dereferences the cue's address. Cues are found by walking SoundCommandsOf, where damaged entries
 * do not count as cues. Retargeting and applying a listing change any number of cues in one Edit
 * and return a count.
 */
#include "model/cue_commands.h"

#include "anim/cue_edit.h"
#include "anim/cue_review.h"
#include "anim/sound_commands.h"

namespace halvesk {
namespace {

// Each edit's name in the history, and why the level refused it when it
// passed its check: what its blocks cannot hold.
struct EditWords {
  CueEditKind Kind;
  const char* Label;
  const char* Refusal;
};
constexpr EditWords kEditWords[] = {
    {CueEditKind::Add, "Add",
     "the level cannot take another command in this animation: a later block's index would pass 65535, or the blocks are out of order"},
    {CueEditKind::Replace, "Replace", "the cue cannot be replaced"},
    {CueEditKind::Update, "Update", "the cue cannot be updated"},
    {CueEditKind::Delete, "Delete", "the cue cannot be deleted: a later block starts before its end (blocks out of order)"},
};

const EditWords& WordsOf(CueEditKind kind) {
  for (const EditWords& w : kEditWords)
    if (w.Kind == kind) return w;
  return kEditWords[0];
}

// The play-sound command the game reads at an address.
bool IsCue(const TR2_Nivel& level, CommandAddress at) {
  // Entries are matched by their Index, not by their position in the list. An index that no entry
  // carries is no cue either.
  for (const SoundCommandEntry& e : SoundCommandsOf(level, at.LevelAnimation))
    if (e.Index == at.Index) return !e.Damaged;
  return false;
}

// Which cue of its animation (from 1) the one at an address is; 0 for none.
int32_t CueNumberOf(const TR2_Nivel& level, CommandAddress at) {
  int32_t n = 0;
  for (const SoundCommandEntry& e : SoundCommandsOf(level, at.LevelAnimation)) {
    // Damaged entries are passed over before counting, so the numbers run without gaps over the
    // cues the game reads. With cues at indexes 1 and 4, the one at 4 is number 2.
    if (e.Damaged) continue;
    ++n;
    if (e.Index == at.Index) return n;
  }
  return 0;
}

}  // namespace

Verdict CheckCueEdit(const LevelDocument& doc, const CueEdit& e) {
  if (!doc.IsOpen()) return Verdict::No("no level is open");
  const TR2_Nivel& level = doc.Level();
  const Game game = doc.LevelGame();
  if (!ValidAnimation(level, e.Animation)) return Verdict::No("no such animation");
  if (e.Kind != CueEditKind::Add) {
    // An address in another animation counts as no choice, since the edit would otherwise change a
    // block other than the one named.
    if (!e.Cue || e.Cue->LevelAnimation != e.Animation) return Verdict::No("no cue is chosen");
    if (!IsCue(level, *e.Cue))
      return Verdict::No("the chosen row is no cue: it was read from past the animation's declared commands, where its block is damaged");
  }
  // Only an unstorable frame is refused; any other answer of CheckCueFrame lets the edit go on.
  // Replace takes no frame, so its Frame is not looked at.
  if ((e.Kind == CueEditKind::Add || e.Kind == CueEditKind::Update) && CheckCueFrame(level, e.Animation, e.Frame) == FrameFit::Unstorable)
    return Verdict::No("frame " + std::to_string(e.Frame) + " lies outside what a cue of this animation can name");
  // Update and Delete leave Sound unread, so what it holds cannot refuse them.
  if ((e.Kind == CueEditKind::Add || e.Kind == CueEditKind::Replace) && !SoundIdInRange(level, game, e.Sound))
    return Verdict::No("sound " + std::to_string(e.Sound) + " lies past the sound map");
  return Verdict::Yes();
}

CueEditDone RunCueEdit(LevelDocument& doc, const CueEdit& e, const std::string& mergeKey) {
  CueEditDone done;
  if (const Verdict v = CheckCueEdit(doc, e); !v.Enabled()) {
    done.Refused = v.Why;
    return done;
  }
  const Game game = doc.LevelGame();
  const std::string label = e.Label.empty() ? WordsOf(e.Kind).Label : e.Label;
  // Taken before the edit: once a Delete has run, the address no longer names the deleted cue and
  // its number could not be found.
  const int32_t number = e.Cue ? CueNumberOf(doc.Level(), *e.Cue) : 0;
  done.Done = doc.Edit(
      label, e.Animation,
      [&](TR2_Nivel& l) {
        switch (e.Kind) {
          // Only Add settles a missing condition here. Replace and Update pass the optional on as
          // it is.
          case CueEditKind::Add: return AddCue(l, game, e.Animation, e.Frame, e.Sound, e.Where.value_or(Condition::Both));
          case CueEditKind::Replace: return ReplaceCue(l, game, *e.Cue, e.Sound, e.Where);
          case CueEditKind::Update: return UpdateCue(l, *e.Cue, e.Frame, e.Where);
          case CueEditKind::Delete: return DeleteCue(l, *e.Cue);
        }
        return false;
      },
      mergeKey);
  if (!done.Done) {
    // The check passed but the level did not take the edit, so the words come from the table.
    done.Refused = WordsOf(e.Kind).Refusal;
    return done;
  }
  // The cue to pick: the added one is the last the game reads; a deleted
  // one's place goes to the cue after it.
  const TR2_Nivel& level = doc.Level();
  switch (e.Kind) {
    // Cue numbers start at 1, so the count after the edit is also the number of the last cue:
    // going from 3 cues to 4 picks cue 4.
    case CueEditKind::Add: done.Pick = CueAddress(level, e.Animation, CueCount(level, e.Animation)); break;
    case CueEditKind::Replace:
    case CueEditKind::Update: done.Pick = e.Cue; break;
    // After cue 2 of 3 is deleted, the former cue 3 answers to number 2. After cue 3 is deleted,
    // number 3 lies past the 2 that are left.
    case CueEditKind::Delete: done.Pick = CueAddress(level, e.Animation, number); break;
  }
  return done;
}

int RunRetarget(LevelDocument& doc, int16_t from, int16_t to, std::optional<uint32_t> moveable, const std::string& label) {
  int changed = 0;
  doc.Edit(label, -1, [&](TR2_Nivel& l) {
    // The -1 above stands for no single animation. When no cue changed, the answer is false and
    // the returned count is 0.
    changed = RetargetSound(l, from, to, moveable);
    return changed > 0;
  });
  return changed;
}

int RunApplyListing(LevelDocument& doc, const std::vector<WantedCue>& wanted, const std::string& label, int32_t animation) {
  int touched = 0;
  doc.Edit(label, animation, [&](TR2_Nivel& l) {
    touched = ApplyCueListing(l, wanted);
    return touched > 0;
  });
  return touched;
}

}  // namespace halvesk
