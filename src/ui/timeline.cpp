#include "ui/timeline.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace halvesk {
namespace {

constexpr int kMargin = 14;
constexpr int kRulerTop = 8;
constexpr int kRulerHeight = 116;
constexpr int kMinFrameSpacing = 8;  // a longer animation scrolls rather than crowd its frames
constexpr int kScrollTop = 84;       // the ruler's scroll bar, under the markers
constexpr int kMarkerSize = 12;
constexpr int kStackStep = 15;  // cues at one frame stand one above the other

QColor ColorOf(Condition where) {
  switch (where) {
    case Condition::Land: return QColor(0x2e, 0x8b, 0x57);   // green
    case Condition::Water: return QColor(0x1e, 0x6f, 0xd9);  // blue
    case Condition::Both: return QColor(0xd9, 0x8c, 0x1e);   // amber
  }
  return Qt::gray;
}

// Land: a triangle pointing up; water: a circle; no flag: a diamond.
QPainterPath ShapeOf(Condition where, QPointF c, double r) {
  QPainterPath path;
  switch (where) {
    case Condition::Land:
      path.moveTo(c.x(), c.y() - r);
      path.lineTo(c.x() + r, c.y() + r);
      path.lineTo(c.x() - r, c.y() + r);
      path.closeSubpath();
      break;
    case Condition::Water: path.addEllipse(c, r, r); break;
    case Condition::Both:
      path.moveTo(c.x(), c.y() - r);
      path.lineTo(c.x() + r, c.y());
      path.lineTo(c.x(), c.y() + r);
      path.lineTo(c.x() - r, c.y());
      path.closeSubpath();
      break;
  }
  return path;
}

}  // namespace

TimelineView::TimelineView(QWidget* parent) : QWidget(parent) {
  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName("TimelineScroll");
  scroll_->setAccessibleName("Timeline frames");
  scroll_->hide();
  connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName("Timeline");
  UpdateAccessibleText();
}

void TimelineView::SetAnimation(int frames, std::vector<TimelineMarker> markers, std::vector<TimelineTick> ticks) {
  // The same animation shown again (after an edit) keeps its place on the ruler.
  const bool other = std::max(frames, 0) != frames_;
  frames_ = std::max(frames, 0);
  markers_ = std::move(markers);
  ticks_ = std::move(ticks);
  selected_ = -1;
  dragRow_ = -1;
  UpdateScroll();
  if (other) scroll_->setValue(0);
  UpdateAccessibleText();
  update();
}

void TimelineView::SetSelectedRow(int row) {
  selected_ = row;
  // The picked cue is scrolled into sight.
  for (const TimelineMarker& m : markers_)
    if (m.Row == row) {
      const QRect r = RulerRect();
      const int x = XOfFrame(m.Frame);
      if (x < r.left()) scroll_->setValue(scroll_->value() - (r.left() - x) - kMinFrameSpacing * 2);
      if (x > r.right()) scroll_->setValue(scroll_->value() + (x - r.right()) + kMinFrameSpacing * 2);
    }
  UpdateAccessibleText();
  update();
}

void TimelineView::SetWaveform(std::vector<WaveSample> samples, const QString& caption) {
  wave_ = std::move(samples);
  waveCaption_ = caption;
  update();
}

size_t TimelineView::WaveValueCount() const {
  size_t n = 0;
  for (const WaveSample& s : wave_) n += s.Values.size();
  return n;
}

QRect TimelineView::RulerRect() const { return {kMargin, kRulerTop, std::max(width() - 2 * kMargin, 10), kRulerHeight}; }

QRect TimelineView::WaveRect() const {
  const int top = kRulerTop + kRulerHeight + 26;
  return {kMargin, top, std::max(width() - 2 * kMargin, 10), std::max(height() - top - 8, 10)};
}

int TimelineView::ClampedFrame(int frame) const { return std::clamp(frame, 1, std::max(frames_, 1)); }

int TimelineView::ContentWidth() const { return std::max(RulerRect().width(), (frames_ - 1) * kMinFrameSpacing); }

void TimelineView::UpdateScroll() {
  const QRect r = RulerRect();
  const int hidden = frames_ > 1 ? ContentWidth() - r.width() : 0;
  scroll_->setGeometry(r.left(), r.top() + kScrollTop, r.width(), 12);
  scroll_->setRange(0, std::max(hidden, 0));
  scroll_->setPageStep(r.width());
  scroll_->setSingleStep(kMinFrameSpacing);
  scroll_->setVisible(hidden > 0);
}

void TimelineView::resizeEvent(QResizeEvent*) { UpdateScroll(); }

int TimelineView::XOfFrame(int frame) const {
  const QRect r = RulerRect();
  if (frames_ <= 1) return r.left() + r.width() / 2;
  return r.left() - scroll_->value() +
         static_cast<int>(std::lround(double(ClampedFrame(frame) - 1) * ContentWidth() / (frames_ - 1)));
}

int TimelineView::FrameAtX(int x) const {
  const QRect r = RulerRect();
  if (frames_ <= 1) return 1;
  return ClampedFrame(1 + static_cast<int>(std::lround(double(x - r.left() + scroll_->value()) * (frames_ - 1) / ContentWidth())));
}

QPoint TimelineView::MarkerPoint(int row) const {
  const auto target = std::find_if(markers_.begin(), markers_.end(), [&](const TimelineMarker& m) { return m.Row == row; });
  if (target == markers_.end()) return {-100, -100};
  // Cues at one frame stand one above the other, in row order.
  const int frame = ClampedFrame(target->Frame);
  const auto stack = std::count_if(markers_.begin(), target, [&](const TimelineMarker& m) { return ClampedFrame(m.Frame) == frame; });
  const bool dragging = row == dragRow_ && dragged_;
  return {XOfFrame(dragging ? dragFrame_ : target->Frame), RulerRect().top() + 40 + static_cast<int>(stack) * kStackStep};
}

int TimelineView::MarkerAt(QPoint p) const {
  for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
    const QPoint c = MarkerPoint(it->Row);
    if (std::abs(p.x() - c.x()) <= kMarkerSize / 2 + 2 && std::abs(p.y() - c.y()) <= kMarkerSize / 2 + 2) return it->Row;
  }
  return -1;
}

void TimelineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().base());
  const QRect r = RulerRect();
  const QColor text = palette().text().color();

  if (hasFocus()) {
    // Where the keyboard is: a dotted frame around the ruler.
    p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
    p.drawRect(r.adjusted(-kMargin + 2, -4, kMargin - 2, 0));
  }
  if (frames_ <= 0) {
    p.setPen(text);
    p.drawText(r, Qt::AlignCenter, "Choose an animation to see its cues");
  } else {
    p.save();
    p.setClipRect(QRect(r.left() - kMarkerSize, r.top(), r.width() + 2 * kMarkerSize, kScrollTop));
    // The ruler: a tick at every frame, longer and numbered every few.
    p.setPen(text);
    p.drawLine(r.left(), r.top() + 22, r.right(), r.top() + 22);
    const double spacing = double(ContentWidth()) / std::max(frames_ - 1, 1);
    const int every = spacing >= 24 ? 1 : spacing >= 5 ? 5 : spacing >= 2.5 ? 10 : 50;
    for (int f = 1; f <= frames_; ++f) {
      const int x = XOfFrame(f);
      const bool major = f == 1 || f == frames_ || f % every == 0;
      p.drawLine(x, r.top() + 22, x, r.top() + (major ? 14 : 18));
      if (major && (f == 1 || f == frames_ || XOfFrame(f) + 20 < XOfFrame(frames_)))
        p.drawText(x - 15, r.top(), 30, 12, Qt::AlignCenter, QString::number(f));
    }
    // The block's other commands, small grey ticks under the ruler; those
    // without a frame stand at the end.
    p.setPen(QPen(Qt::gray, 2));
    for (const TimelineTick& t : ticks_) {
      const int x = t.Frame > 0 ? XOfFrame(t.Frame) : r.right();
      p.drawLine(x, r.top() + 24, x, r.top() + 30);
    }
    // The cues.
    for (const TimelineMarker& m : markers_) {
      const QPoint c = MarkerPoint(m.Row);
      const bool outside = m.Frame < 1 || m.Frame > frames_;
      const QColor fill = ColorOf(m.Where);
      p.setPen(QPen(m.Row == selected_ ? text : fill.darker(140), m.Row == selected_ ? 2.5 : 1));
      p.setBrush(fill);
      p.drawPath(ShapeOf(m.Where, c, kMarkerSize / 2.0));
      if (m.Silent || outside) {
        // A red ring: no sound would play, or the frame lies outside the animation.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::red, 2));
        p.drawEllipse(QPointF(c), kMarkerSize / 2.0 + 3, kMarkerSize / 2.0 + 3);
        if (outside) p.drawText(c.x() + (m.Frame < 1 ? 8 : -20), c.y() - 14, 12, 12, Qt::AlignCenter, m.Frame < 1 ? "<" : ">");
      }
    }
    p.restore();
  }

  // The key to the shapes.
  if (frames_ > 0) {
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.9);
    p.setFont(small);
    const QFontMetrics fm(small);
    int x = r.left();
    const int y = r.bottom() - 6;
    for (auto [where, name] : {std::pair{Condition::Land, "land"}, {Condition::Water, "water"}, {Condition::Both, "no flag"}}) {
      p.setPen(ColorOf(where).darker(140));
      p.setBrush(ColorOf(where));
      p.drawPath(ShapeOf(where, QPointF(x + 5, y), 4));
      p.setPen(text);
      p.drawText(x + 12, y + fm.ascent() / 2 - 1, name);
      x += 16 + fm.horizontalAdvance(name) + 8;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 1.5));
    p.drawEllipse(QPointF(x + 5, y), 5, 5);
    p.setPen(text);
    p.drawText(x + 13, y + fm.ascent() / 2 - 1, "silent or outside");
    p.setFont(font());
  }

  // The sound picked in the level sound list.
  const QRect w = WaveRect();
  p.setPen(text);
  p.drawText(QRect(w.left(), w.top() - 18, w.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
             waveCaption_.isEmpty() ? QString("Pick a level sound to see it") : waveCaption_);
  p.setPen(Qt::gray);
  p.setBrush(Qt::NoBrush);
  p.drawRect(w);
  double total = 0;
  for (const WaveSample& s : wave_) total += s.Seconds;
  if (total <= 0) return;
  double start = 0;
  const int mid = w.center().y();
  const double half = w.height() / 2.0 - 2;
  for (const WaveSample& s : wave_) {
    const int x0 = w.left() + static_cast<int>(start / total * w.width());
    const int x1 = w.left() + static_cast<int>((start + s.Seconds) / total * w.width());
    start += s.Seconds;
    if (x0 > w.left()) {
      p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
      p.drawLine(x0, w.top(), x0, w.bottom());
    }
    if (s.Values.empty() || x1 <= x0) continue;
    // One vertical line per pixel column, from the lowest to the highest value in it.
    p.setPen(QPen(palette().highlight().color(), 1));
    const double per = double(s.Values.size()) / (x1 - x0);
    for (int x = x0; x < x1; ++x) {
      size_t a = static_cast<size_t>((x - x0) * per), b = std::min(s.Values.size(), static_cast<size_t>((x - x0 + 1) * per) + 1);
      int16_t lo = 0, hi = 0;
      for (size_t i = a; i < b; ++i) {
        lo = std::min(lo, s.Values[i]);
        hi = std::max(hi, s.Values[i]);
      }
      p.drawLine(x, mid - static_cast<int>(hi / 32768.0 * half), x, mid - static_cast<int>(lo / 32768.0 * half));
    }
  }
}

void TimelineView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int row = MarkerAt(e->position().toPoint());
  if (row < 0) return;
  dragRow_ = row;
  dragged_ = false;
  dragFrame_ = 0;
  SetSelectedRow(row);
  if (RowPicked) RowPicked(row);
}

void TimelineView::mouseMoveEvent(QMouseEvent* e) {
  if (dragRow_ >= 0 && (e->buttons() & Qt::LeftButton)) {
    const int frame = FrameAtX(e->position().toPoint().x());
    const auto m = std::find_if(markers_.begin(), markers_.end(), [&](const TimelineMarker& t) { return t.Row == dragRow_; });
    if (m != markers_.end() && (dragged_ || frame != ClampedFrame(m->Frame))) {
      dragged_ = true;
      dragFrame_ = frame;
      update();
    }
  }
}

void TimelineView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || dragRow_ < 0) return;
  const int row = dragRow_, frame = dragFrame_;
  const bool moved = dragged_;
  dragRow_ = -1;
  dragged_ = false;
  update();
  if (moved && MarkerMoved) MarkerMoved(row, frame, false);
}

void TimelineView::mouseDoubleClickEvent(QMouseEvent* e) {
  const int row = MarkerAt(e->position().toPoint());
  if (row < 0) return;
  // The cue heard is the cue picked, whatever the press before it did.
  if (row != selected_) {
    SetSelectedRow(row);
    if (RowPicked) RowPicked(row);
  }
  if (RowPlayed) RowPlayed(row);
}

// The keyboard: Left and Right pick the cue before or after, Shift with them
// moves the picked cue by a frame, Enter plays it.
void TimelineView::keyPressEvent(QKeyEvent* e) {
  // Keys act only on what is drawn: no frames, no markers to move.
  if (markers_.empty() || frames_ <= 0) return QWidget::keyPressEvent(e);
  auto at = std::find_if(markers_.begin(), markers_.end(), [&](const TimelineMarker& m) { return m.Row == selected_; });
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int step = e->key() == Qt::Key_Left ? -1 : 1;
      if (shift && at != markers_.end()) {
        const int frame = ClampedFrame(at->Frame + step);
        if (frame != at->Frame && MarkerMoved) MarkerMoved(at->Row, frame, true);
        return;
      }
      int index = at == markers_.end() ? (step > 0 ? 0 : static_cast<int>(markers_.size()) - 1)
                                       : static_cast<int>(at - markers_.begin()) + step;
      index = std::clamp(index, 0, static_cast<int>(markers_.size()) - 1);
      SetSelectedRow(markers_[static_cast<size_t>(index)].Row);
      if (RowPicked) RowPicked(selected_);
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (at != markers_.end() && RowPlayed) RowPlayed(at->Row);
      return;
    default: QWidget::keyPressEvent(e);
  }
}

void TimelineView::wheelEvent(QWheelEvent* e) {
  if (!scroll_->isVisible()) return QWidget::wheelEvent(e);
  const QPoint d = e->angleDelta();
  scroll_->setValue(scroll_->value() - (d.x() ? d.x() : d.y()) / 2);
  e->accept();
}

bool TimelineView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int row = MarkerAt(help->pos());
    const auto m = std::find_if(markers_.begin(), markers_.end(), [&](const TimelineMarker& t) { return t.Row == row; });
    if (m != markers_.end()) {
      QString tip = m->Text;
      if (m->Silent) tip += " (the level has no such sound: nothing plays)";
      if (m->Frame < 1 || m->Frame > frames_) tip += " (outside the animation's frames)";
      QToolTip::showText(help->globalPos(), tip, this);
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return QWidget::event(e);
}

void TimelineView::UpdateAccessibleText() {
  QString d = frames_ > 0 ? QString("%1 frames, %2 cues").arg(frames_).arg(markers_.size()) : QString("No animation chosen");
  for (const TimelineMarker& m : markers_)
    if (m.Row == selected_) d += ", selected: " + m.Text;
  setAccessibleDescription(d);
}

}  // namespace halvesk
