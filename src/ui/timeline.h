// The Timeline tab's view: the chosen animation as a ruler of its frames
// (numbered from 1; an animation too long for the view scrolls), each play-sound cue a marker at its frame, the block's
// other commands as small ticks, and under the ruler the waveform of the
// sound picked in the level sound list.
//
// It draws what it is given and reports what the user does through its
// callbacks; it keeps no level data and calls no core procedure.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "anim/cue_list.h"

class QScrollBar;

namespace halvesk {

struct TimelineMarker {
  int Row = 0;           // the cue's row in the command list
  int Frame = 0;         // shown, from 1; may lie outside the animation
  Condition Where = Condition::Both;
  bool Silent = false;   // the level does not define its sound
  QString Text;          // the cue's row text
};

struct TimelineTick {
  int Frame = 0;         // shown; 0 for a command without a frame (drawn at the end)
  int16_t Opcode = 0;
};

class TimelineView : public QWidget {
  Q_OBJECT
public:
  explicit TimelineView(QWidget* parent = nullptr);

  void SetAnimation(int frames, std::vector<TimelineMarker> markers, std::vector<TimelineTick> ticks);
  void SetSelectedRow(int row);
  // The waveform: each sample's values and its length in seconds; a caption
  // names the sound and its length.
  struct WaveSample {
    std::vector<int16_t> Values;
    double Seconds = 0;
  };
  void SetWaveform(std::vector<WaveSample> samples, const QString& caption);

  int Frames() const { return frames_; }
  const std::vector<TimelineMarker>& Markers() const { return markers_; }
  const std::vector<TimelineTick>& Ticks() const { return ticks_; }
  int SelectedRow() const { return selected_; }
  const QString& WaveCaption() const { return waveCaption_; }
  size_t WaveValueCount() const;

  // Where a frame lies on the ruler, and the frame under an x; the point a
  // marker is drawn at (tests press and drag there).
  int XOfFrame(int frame) const;
  int FrameAtX(int x) const;
  QPoint MarkerPoint(int row) const;

  // What the user did: picked a cue, moved one to another frame, or asked
  // to hear it (double-click, or Enter).
  std::function<void(int row)> RowPicked;
  // byKey: moved by Shift+Left or Shift+Right, a frame at a time (a run of
  // such moves is one change to the user).
  std::function<void(int row, int frame, bool byKey)> MarkerMoved;
  std::function<void(int row)> RowPlayed;

  QSize sizeHint() const override { return {540, 220}; }

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }
  void wheelEvent(QWheelEvent*) override;
  bool event(QEvent*) override;

private:
  int ContentWidth() const;
  void UpdateScroll();
  QRect RulerRect() const;
  QRect WaveRect() const;
  int MarkerAt(QPoint p) const;
  int ClampedFrame(int frame) const;
  void UpdateAccessibleText();

  int frames_ = 0;
  std::vector<TimelineMarker> markers_;
  std::vector<TimelineTick> ticks_;
  int selected_ = -1;
  int dragRow_ = -1;
  int dragFrame_ = 0;
  bool dragged_ = false;
  QScrollBar* scroll_ = nullptr;  // scrolls the ruler of an animation too long for the view
  std::vector<WaveSample> wave_;
  QString waveCaption_;
};

}  // namespace halvesk
