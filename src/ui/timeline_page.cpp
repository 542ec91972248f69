#include "ui/timeline_page.h"

#include "catalogue/command_text.h"
#include "sound/playback.h"

#include <QGroupBox>

#include "anim/cue_edit.h"
#include "catalogue/sound_names.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/cue_actions.h"
#include "ui/document_signal.h"
#include "ui/program.h"
#include "ui/selection_signal.h"
#include "ui/timeline.h"
#include "ui/view_context.h"

namespace halvesk {

TimelinePage::TimelinePage(ViewContext& context) : program_(context.program), prompts_(context.prompts) {
  setObjectName("TimelinePage");
  TimelineMoveablesBox = Place(context.layout, new QGroupBox("Moveable:", this), "TimelineMoveablesBox", 8, 32, 153, 49, true);
  // As tall as the command group on the first page, so that it ends inside
  // the page, and as wide as the page beside the animation list: the level
  // sound list stands over the first page only.
  Timeline = Place(context.layout, new TimelineView(this), "Timeline", 164, 32, 397, 249, true);
  Timeline->RowPicked = [this](int row) { RunGuarded([&] { TimelineRowPicked(row); }); };
  Timeline->MarkerMoved = [this](int row, int frame, bool byKey) { RunGuarded([&] { TimelineMarkerMoved(row, frame, byKey); }); };
  Timeline->RowPlayed = [this](int row) { RunGuarded([&] { TimelineRowPlayed(row); }); };
  FollowDocument(context, this, &TimelinePage::DocumentChanged);
  FollowSelection(context, this, &TimelinePage::SelectionChanged);
  FollowBank(context, this, &TimelinePage::BankChanged);
}

void TimelinePage::DocumentChanged(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;
  ShowMarkers();
  if (change.What == DocumentChange::Kind::Opened) {
    shownSound_.reset();
    Timeline->SetWaveform({}, QString());
  }
}

void TimelinePage::SelectionChanged(Selection::Part part) {
  if (part == Selection::Part::Moveable || part == Selection::Part::Animation) ShowMarkers();
  if (part == Selection::Part::Cue) Timeline->SetSelectedRow(program_.Picked.Cue());
  if (part == Selection::Part::Sound && !program_.Picked.SoundProblem().empty()) {
    shownSound_.reset();
    Timeline->SetWaveform({}, QString());
  }
  if (const std::optional<int16_t> id = SoundInHand(program_, part)) ShowWaveform(*id);
}

// Another bank: the waveform shown is drawn from it.
void TimelinePage::BankChanged() {
  if (shownSound_) ShowWaveform(*shownSound_);
}

// The markers are the chosen animation's cues as collected, each keyed by
// its command row; the walk adds the commands it steps over, as ticks.
void TimelinePage::ShowMarkers() {
  const EditorState& e = program_.Editor;
  const TR2_Nivel& level = program_.Doc.Level();
  if (program_.Picked.Animation() < 0 || !program_.Doc.IsOpen()) {
    Timeline->SetAnimation(0, {}, {});
    return;
  }
  std::vector<TimelineMarker> markers;
  for (int32_t i = 0; i < e.NumSoundCommands && static_cast<size_t>(i) < e.SoundCommands.size(); ++i) {
    const SoundCommandEntry& entry = e.SoundCommands[static_cast<size_t>(i)];
    if (entry.Damaged) continue;  // no cue the game plays
    markers.push_back({i, ShownFrame(level, e.CurrentAnimation, entry.Frame), ConditionOf(entry), Silent(program_, entry.SoundID),
                       Q(CommandRowCaption(level, e.CurrentAnimation, entry)), entry.SoundID,
                       Q(SoundName(program_.SoundNameBook, program_.Doc.LevelGame(), entry.SoundID))});
  }
  std::vector<TimelineTick> ticks;
  for (const ReadCommand& r : WalkBlock(level, e.CurrentAnimation).Commands)
    if (r.Command.Kind != CommandKind::PlaySound)
      ticks.push_back({r.Command.Framed() ? ShownFrame(level, e.CurrentAnimation, r.Command.Frame()) : 0,
                       static_cast<int16_t>(r.Command.Kind),
                       Q(CommandText(level, program_.Doc.LevelGame(), e.CurrentAnimation, r.Command, program_.SoundNameBook,
                                     program_.EffectNameBook) +
                         (r.PastDeclared ? " (past the block's declared commands: not the game's)" : ""))});
  Timeline->SetAnimation(e.FramesInAnimation, std::move(markers), std::move(ticks));
  Timeline->SetSelectedRow(program_.Picked.Cue());
}

// The waveform of sound id, from the level (TR1) or the bank.
void TimelinePage::ShowWaveform(int16_t id) {
  shownSound_ = id;
  const SoundLook look = LookAtSound(program_, id);
  if (!program_.Bank.IsOpen() && PlaysFromBank(program_.Doc.Level(), program_.Doc.LevelGame(), id)) {
    Timeline->SetWaveform({}, look.Line + " \u00B7 open a SFX file to see it");
    return;
  }
  std::vector<TimelineView::WaveSample> samples;
  for (const Waveform& w : look.Wave.Samples) samples.push_back({w.Values, w.Seconds()});
  Timeline->SetWaveform(std::move(samples), look.Line);
}

void TimelinePage::TimelineRowPicked(int row) {
  if (row >= 0 && row < program_.Editor.NumSoundCommands) program_.Picked.ChooseCue(row);
}

// Dragging a cue to another frame is an Update Changes of that cue with its
// word as it is and the new frame.
void TimelinePage::TimelineMarkerMoved(int row, int frame, bool byKey) {
  const EditorState& e = program_.Editor;
  // Nothing moves where the timeline draws no frame.
  if (program_.Picked.Animation() < 0 || row < 0 || row >= e.NumSoundCommands || e.FramesInAnimation <= 0) return;
  const std::string label = Format("Update Sound # %d Frame: %d", e.SoundCommands[static_cast<size_t>(row)].SoundID, frame);
  // A run of Shift+arrow moves of one cue is one step to undo.
  const std::string mergeKey = byKey ? Format("move %d:", e.CurrentAnimation) + std::to_string(row) : std::string();
  RunCueCommand(program_, prompts_, {CueEditKind::Update, program_.Picked.Animation(), AddressOfRow(program_, row), frame, 0, std::nullopt, label},
                mergeKey);
}

void TimelinePage::TimelineRowPlayed(int row) {
  const EditorState& e = program_.Editor;
  const bool listed = row >= 0 && row < e.NumSoundCommands;
  if (BankMissing(program_, prompts_, listed ? std::optional<int16_t>(e.SoundCommands[static_cast<size_t>(row)].SoundID) : std::nullopt))
    return;
  if (!listed) return;
  PlaySound(program_, e.SoundCommands[static_cast<size_t>(row)].SoundID);
}

}  // namespace halvesk
