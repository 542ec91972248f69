#include "ui/preview_follower.h"

#include "catalogue/effect_names.h"
#include "level/game_rules.h"
#include "sound/playback.h"
#include "level/embedded_data.h"

#include "anim/cue_list.h"
#include "ui/application.h"
#include "ui/cue_actions.h"
#include "ui/document_signal.h"
#include "ui/preview.h"
#include "ui/timeline.h"
#include "ui/program.h"
#include "ui/selection_signal.h"
#include "ui/view_context.h"

namespace halvesk {

PreviewFollower::PreviewFollower(ViewContext& context, PreviewWindow* preview, TimelineView* timeline)
    : QObject(preview), program_(context.program), preview_(preview) {
  preview_->FrameShown = [timeline](int frame) { timeline->SetPlayhead(frame); };
  timeline->FramePicked = [preview](int frame) { preview->SetFrame(frame); };
  preview_->FrameReached = [this](int frame) { RunGuarded([&] { FrameReached(frame); }); };
  preview_->PlayingChanged = [this](bool playing) {
    // TR2 and TR3 play their cues from the bank. Without one the animation
    // plays on in silence, and the preview's own line says why: a box here
    // would hold the playback until answered.
    const bool silent = playing && RulesOf(program_.Doc.LevelGame()).NeedsBank() && !program_.Bank.IsOpen() &&
                        !HasEmbeddedSounds(program_.Doc.Level());
    preview_->SetNote(silent ? QString(kNoBankNote) : QString());
  };
  FollowDocument(context, this, &PreviewFollower::DocumentChanged);
  FollowSelection(context, this, &PreviewFollower::SelectionChanged);
}

void PreviewFollower::DocumentChanged(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;
  if (change.What == DocumentChange::Kind::Opened) ++levelSerial_;
  ShowSubject();
}

void PreviewFollower::SelectionChanged(Selection::Part part) {
  if (part == Selection::Part::Moveable || part == Selection::Part::Animation) ShowSubject();
  if (part != Selection::Part::Cue) return;
  const EditorState& e = program_.Editor;
  const int32_t cue = program_.Picked.Cue();
  if (cue < 0 || cue >= e.NumSoundCommands || static_cast<size_t>(cue) >= e.SoundCommands.size()) return;
  const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(cue)];
  if (!entry.Damaged) preview_->SetFrame(ShownFrame(program_.Doc.Level(), e.CurrentAnimation, entry.Frame));
}

void PreviewFollower::ShowSubject() {
  if (!program_.Doc.IsOpen() || program_.Picked.Animation() < 0) {
    preview_->SetSubject(nullptr, Game::TR1, -1, -1, levelSerial_);
  } else {
    preview_->SetSubject(&program_.Doc.Level(), program_.Doc.LevelGame(), program_.Picked.Moveable(),
                         program_.Picked.Animation(), levelSerial_);
  }
  // The frame shown now, for whatever follows the playhead.
  if (preview_->FrameShown) preview_->FrameShown(preview_->FrameCount() > 0 ? preview_->Frame() : 0);
}

// Each cue of the frame reached whose condition fits Land or Water, and the
// sound of each effect there that plays one (when the level defines it),
// heard over the others still playing.
void PreviewFollower::FrameReached(int frame) {
  const LevelDocument& doc = program_.Doc;
  if (!doc.IsOpen()) return;
  const bool bank = program_.Bank.IsOpen();
  std::vector<int16_t> sounds = SoundsAtFrame(doc.Level(), program_.Editor, frame, preview_->Where());
  for (const int16_t sound : EffectSoundsAtFrame(doc.Level(), doc.LevelGame(), program_.Editor.CurrentAnimation, frame, program_.EffectNameBook))
    if (SoundDefined(doc.Level(), doc.LevelGame(), sound)) sounds.push_back(sound);
  for (const int16_t sound : sounds)
    if (bank || !PlaysFromBank(doc.Level(), doc.LevelGame(), sound)) PlaySound(program_, sound, PlayMode::Mix);
}

}  // namespace halvesk
