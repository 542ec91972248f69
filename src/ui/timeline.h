// The Timeline tab's view: the chosen animation as a ruler of its frames
// (numbered from 1), each play-sound cue a marker at its frame with its sound
// number beside it, the block's other commands as small marks of their own
// kind (a square to move the origin, a triangle to jump, a circle for empty
// hands, a cross to kill, a star for an effect) whose tooltips say what
// they do, effects by name, and under the
// ruler the waveform of the sound picked last. The ruler first fits the whole
// animation; Ctrl+wheel, Ctrl++ and Ctrl+- or the zoom buttons widen it (it
// then scrolls), Ctrl+0 or "Fit" fits it again. Markers that would cover
// each other (cues at one frame, or at frames close together at this zoom)
// stand in lanes one above the other, so that every cue shows; lanes more
// than the view holds scroll (the wheel, or the bar beside them).
//
// It draws what it is given and reports what the user does through its
// callbacks; it keeps no level data and calls no core procedure.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "anim/cue_list.h"

class QScrollBar;
class QToolButton;

class QPainter;

namespace halvesk {

struct TimelineMarker {
  int Row = 0;           // the cue's row in the command list
  int Frame = 0;         // shown, from 1; may lie outside the animation
  Condition Where = Condition::Both;
  bool Silent = false;   // the level does not define its sound
  QString Text;          // the cue's row text
  int Sound = -1;        // the sound ID shown beside the marker; -1 for none
  QString Name;          // the sound's name, or empty
};

struct TimelineTick {
  int Frame = 0;         // shown; 0 for a command without a frame (drawn at the end)
  int16_t Opcode = 0;
  QString Text;          // what it does, as its tooltip says it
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
  // Lanes the markers take, and whether each marker can be seen and clicked
  // where MarkerPoint puts it (its lane scrolled into the view).
  int LaneCount() const { return laneCount_; }
  bool MarkerShown(int row) const;

  // The zoom: pixels from one frame to the next; Fitted() while the whole
  // animation fits the view. Zoom multiplies the spacing, keeping the frame
  // at x in place; Fit returns to the whole animation.
  double FrameSpacing() const;
  bool Fitted() const { return spacing_ <= 0; }
  void Zoom(double factor, int x);
  void Fit();

  // The frame the preview shows, drawn as a line across the ruler; 0 for
  // none.
  void SetPlayhead(int frame);
  int Playhead() const { return playhead_; }

  // What the user did: picked a cue, moved one to another frame, or asked
  // to hear it (double-click, or Enter).
  std::function<void(int row)> RowPicked;
  // Pressed or dragged on the ruler away from the markers: the frame there.
  std::function<void(int frame)> FramePicked;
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
  double FitSpacing() const;
  void Relayout();
  void LayOutRuler();
  int LaneCentre(int lane) const;
  int LaneStep() const;
  // The band the lanes are drawn in, between the ruler's ticks and its
  // scroll bar.
  int LanesTop() const;
  int LanesBottom() const;
  bool NumberLeft(const TimelineMarker& m) const;
  QFont SmallFont() const;
  void UpdateScroll();
  QRect RulerRect() const;
  QRect WaveRect() const;
  int MarkerAt(QPoint p) const;
  // The tick under p, or nullptr.
  const TimelineTick* TickAt(QPoint p) const;
  int ClampedFrame(int frame) const;
  void UpdateAccessibleText();
  // The steps of a paint, in the order they are drawn.
  void PaintRuler(QPainter& p) const;
  void PaintTicks(QPainter& p) const;
  void PaintPlayhead(QPainter& p) const;
  void PaintMarkers(QPainter& p) const;
  void PaintKey(QPainter& p) const;
  void PaintWaveform(QPainter& p) const;

  int frames_ = 0;
  std::vector<TimelineMarker> markers_;
  std::vector<TimelineTick> ticks_;
  int selected_ = -1;
  int dragRow_ = -1;
  int dragFrame_ = 0;
  bool dragged_ = false;
  bool scrubbing_ = false;
  int playhead_ = 0;
  QScrollBar* scroll_ = nullptr;  // scrolls the ruler of an animation wider than the view
  QScrollBar* laneScroll_ = nullptr;  // scrolls lanes more than the view holds
  double spacing_ = 0;            // pixels a frame; 0 fits the animation
  std::vector<int> lanes_;        // each marker's lane, in the order of markers_
  int laneCount_ = 0;
  bool lanesOverflow_ = false;    // more lanes than the view holds: they scroll
  QToolButton* zoomIn_ = nullptr;
  QToolButton* zoomOut_ = nullptr;
  QToolButton* fit_ = nullptr;
  std::vector<WaveSample> wave_;
  QString waveCaption_;
};

}  // namespace halvesk
