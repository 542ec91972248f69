// The "Timeline" tab: the chosen animation drawn as a ruler of its frames
// with a marker for each cue (dragged, or moved with Shift+arrows, to
// another frame), the commands it steps over as ticks, and the waveform of
// the sound in hand. A marker picked chooses its cue; a marker moved is an
// Update Changes of that cue's frame; a marker played plays its sound.
// The page's moveable box is filled by the window (it holds a moveable
// picker, the same view as on the first tab).
#pragma once

#include <QWidget>
#include <optional>

#include "model/selection.h"
#include "ui/view_context.h"

class QGroupBox;

namespace halvesk {

class TimelineView;

class TimelinePage : public QWidget {
  Q_OBJECT
public:
  explicit TimelinePage(ViewContext& context);

  QGroupBox* TimelineMoveablesBox = nullptr;
  TimelineView* Timeline = nullptr;

  void TimelineRowPicked(int row);
  void TimelineMarkerMoved(int row, int frame, bool byKey = false);
  void TimelineRowPlayed(int row);

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void BankChanged();
  void ShowMarkers();              // the chosen animation's cues and ticks
  void ShowWaveform(int16_t id);  // the sound in hand
  std::optional<int16_t> shownSound_;  // the sound whose waveform is shown

  Program& program_;
  Prompts& prompts_;
};

}  // namespace halvesk
