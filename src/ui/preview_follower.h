// Keeps the preview window on what is chosen: the chosen moveable posed in
// its chosen animation, a new subject for each level, the picked cue's
// frame shown, and while it plays, each cue of the frame reached heard
// (TR2 and TR3 only with a bank open; without one its line says why). The
// preview's frame and the timeline's playhead follow each other.
#pragma once

#include <QObject>

#include "model/selection.h"
#include "ui/view_context.h"

namespace halvesk {

class PreviewWindow;
class TimelineView;

class PreviewFollower : public QObject {
  Q_OBJECT
public:
  PreviewFollower(ViewContext& context, PreviewWindow* preview, TimelineView* timeline);

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void ShowSubject();              // the chosen moveable in its animation
  void FrameReached(int frame);  // its cues heard while it plays

  Program& program_;
  PreviewWindow* preview_;
  int levelSerial_ = 0;  // counts the levels opened, so the preview knows a new one
};

}  // namespace halvesk
