#include "ui/timeline.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace halvesk {
namespace {

constexpr int kMargin = 14;
constexpr int kRulerTop = 8;
constexpr int kRulerHeight = 116;  // at the view's first height; it takes half of any height gained
constexpr int kFirstHeight = 249;
constexpr int kMarkerSize = 12;
constexpr int kFirstLane = 40;     // the first lane's centre, below the ruler's top
constexpr int kLaneStep = 15;      // lanes one above the other
constexpr int kBelowLanes = 44;    // from the last lane's centre to the ruler's bottom
constexpr int kScrollAbove = 32;   // the scroll bar's top, above the ruler's bottom
constexpr int kKeyHeight = 16;
constexpr int kLaneBar = 12;       // the lanes' scroll bar, right of the ruler when they overflow     // the key to the shapes and the zoom buttons, at the bottom
constexpr double kMaxSpacing = 64; // the most a zoom widens a frame
constexpr double kZoomStep = 1.25;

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
  laneScroll_ = new QScrollBar(Qt::Vertical, this);
  laneScroll_->setObjectName("TimelineLaneScroll");
  laneScroll_->setAccessibleName("Timeline lanes");
  laneScroll_->hide();
  connect(laneScroll_, &QScrollBar::valueChanged, this, [this] { update(); });
  auto button = [this](const char* text, const char* name, const char* tip) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setObjectName(name);
    b->setAccessibleName(name);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);  // the view's own keys do the same
    b->setAutoRaise(true);
    return b;
  };
  zoomOut_ = button("\u2212", "Zoom out", "Zoom out (Ctrl+-, or Ctrl+wheel)");
  zoomIn_ = button("+", "Zoom in", "Zoom in (Ctrl++, or Ctrl+wheel)");
  fit_ = button("Fit", "Fit the animation", "Fit the whole animation (Ctrl+0)");
  connect(zoomOut_, &QToolButton::clicked, this, [this] { Zoom(1 / kZoomStep, RulerRect().center().x()); });
  connect(zoomIn_, &QToolButton::clicked, this, [this] { Zoom(kZoomStep, RulerRect().center().x()); });
  connect(fit_, &QToolButton::clicked, this, [this] { Fit(); });
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName("Timeline");
  UpdateAccessibleText();
  Relayout();
}

void TimelineView::SetAnimation(int frames, std::vector<TimelineMarker> markers, std::vector<TimelineTick> ticks) {
  // The same animation shown again (after an edit) keeps its zoom and place
  // on the ruler; another one is shown whole.
  const bool other = std::max(frames, 0) != frames_;
  frames_ = std::max(frames, 0);
  markers_ = std::move(markers);
  ticks_ = std::move(ticks);
  selected_ = -1;
  dragRow_ = -1;
  if (other) spacing_ = 0;
  Relayout();
  if (other) scroll_->setValue(0);
  UpdateAccessibleText();
  update();
}

void TimelineView::SetSelectedRow(int row) {
  selected_ = row;
  // The picked cue is scrolled into sight, its frame and its lane.
  for (size_t i = 0; i < markers_.size(); ++i)
    if (markers_[i].Row == row) {
      const QRect r = RulerRect();
      const int x = XOfFrame(markers_[i].Frame), margin = kMarkerSize * 2;
      if (x < r.left()) scroll_->setValue(scroll_->value() - (r.left() - x) - margin);
      if (x > r.right()) scroll_->setValue(scroll_->value() + (x - r.right()) + margin);
      const int y = LaneCentre(i < lanes_.size() ? lanes_[i] : 0), reach = kMarkerSize / 2 + 3;
      if (y - reach < LanesTop()) laneScroll_->setValue(laneScroll_->value() - (LanesTop() - (y - reach)));
      if (y + reach > LanesBottom()) laneScroll_->setValue(laneScroll_->value() + (y + reach - LanesBottom()));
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

QRect TimelineView::RulerRect() const {
  return {kMargin, kRulerTop, std::max(width() - 2 * kMargin - (lanesOverflow_ ? kLaneBar : 0), 10),
          kRulerHeight + std::max(0, height() - kFirstHeight) / 2};
}

QRect TimelineView::WaveRect() const {
  const int top = RulerRect().bottom() + 1 + 8 + QFontMetrics(font()).height();
  return {kMargin, top, std::max(width() - 2 * kMargin, 10), std::max(height() - top - 8, 10)};
}

void TimelineView::SetPlayhead(int frame) {
  if (frame == playhead_) return;
  playhead_ = frame;
  update();
}

int TimelineView::ClampedFrame(int frame) const { return std::clamp(frame, 1, std::max(frames_, 1)); }

double TimelineView::FitSpacing() const { return frames_ > 1 ? double(RulerRect().width()) / (frames_ - 1) : 0; }

double TimelineView::FrameSpacing() const { return spacing_ > 0 ? spacing_ : FitSpacing(); }

int TimelineView::ContentWidth() const {
  return std::max(RulerRect().width(), static_cast<int>(std::lround(std::max(frames_ - 1, 0) * FrameSpacing())));
}

void TimelineView::Zoom(double factor, int x) {
  if (frames_ <= 1) return;
  const QRect r = RulerRect();
  // The frame under x, to the fraction, stays under x.
  const double at = double(x - r.left() + scroll_->value()) / FrameSpacing();
  const double wanted = FrameSpacing() * factor;
  spacing_ = wanted <= FitSpacing() * 1.0001 ? 0 : std::min(wanted, std::max(kMaxSpacing, FitSpacing()));
  Relayout();
  scroll_->setValue(static_cast<int>(std::lround(at * FrameSpacing())) - (x - r.left()));
  update();
}

void TimelineView::Fit() {
  spacing_ = 0;
  Relayout();
  update();
}

// Lanes keep their step whatever the view's size, so that each marker and
// its number stay apart and clickable; lanes past the room scroll.
int TimelineView::LaneStep() const { return std::max(kLaneStep, QFontMetrics(SmallFont()).height() + 1); }

int TimelineView::LaneCentre(int lane) const {
  return RulerRect().top() + kFirstLane + lane * LaneStep() - (lanesOverflow_ ? laneScroll_->value() : 0);
}

int TimelineView::LanesTop() const { return RulerRect().top() + kFirstLane - kMarkerSize / 2 - 10; }

int TimelineView::LanesBottom() const { return RulerRect().bottom() + 1 - kScrollAbove; }

bool TimelineView::MarkerShown(int row) const {
  const QPoint c = MarkerPoint(row);
  return c.y() >= LanesTop() && c.y() <= LanesBottom() && c.x() >= 0 && c.x() < width();
}

// A marker's sound number stands on its right, or on its left where the
// right would run past the ruler's end (the animation's last frames): it is
// never cut at the view's edge, nor hidden under the lanes' scroll bar.
bool TimelineView::NumberLeft(const TimelineMarker& m) const {
  if (m.Sound < 0) return false;
  const int at = static_cast<int>(std::lround((ClampedFrame(m.Frame) - 1) * FrameSpacing()));
  const int reach = kMarkerSize / 2 + 3 + QFontMetrics(SmallFont()).horizontalAdvance(QString::number(m.Sound));
  return at + reach > ContentWidth();
}

QFont TimelineView::SmallFont() const {
  QFont small = font();
  small.setPointSizeF(font().pointSizeF() * 0.9);
  return small;
}

// Lays the ruler out again for the view's size and zoom; when the lanes
// overflow, the ruler makes room for their scroll bar and is laid out once
// more (narrower, it needs no fewer lanes).
void TimelineView::Relayout() {
  for (int pass = 0; pass < 2; ++pass) {
    LayOutRuler();
    const int needed = laneCount_ > 0 ? (laneCount_ - 1) * LaneStep() + kMarkerSize + 8 : 0;
    const bool overflow = needed > LanesBottom() - LanesTop();
    if (overflow == lanesOverflow_) break;
    lanesOverflow_ = overflow;
  }
  // The lanes' bar, right of the ruler and as tall as the lanes' band.
  const int band = LanesBottom() - LanesTop();
  const int needed = laneCount_ > 0 ? (laneCount_ - 1) * LaneStep() + kMarkerSize + 8 : 0;
  laneScroll_->setGeometry(width() - kLaneBar - 1, LanesTop(), kLaneBar, std::max(band, 10));
  laneScroll_->setRange(0, std::max(needed - band, 0));
  laneScroll_->setPageStep(std::max(band, 1));
  laneScroll_->setSingleStep(LaneStep());
  laneScroll_->setVisible(lanesOverflow_);
}

// The scroll bar, the zoom buttons, and each marker's lane for the view's
// size and zoom. A marker with its sound number takes the first lane where
// it covers no marker before it.
void TimelineView::LayOutRuler() {
  const QRect r = RulerRect();
  const int hidden = frames_ > 1 ? ContentWidth() - r.width() : 0;
  scroll_->setGeometry(r.left(), r.bottom() + 1 - kScrollAbove, r.width(), 12);
  scroll_->setRange(0, std::max(hidden, 0));
  scroll_->setPageStep(r.width());
  scroll_->setSingleStep(std::max(1, static_cast<int>(FrameSpacing())));
  scroll_->setVisible(hidden > 0);

  const int h = std::max(kKeyHeight, QFontMetrics(font()).height() + 4);
  int x = r.right() + 1;
  for (QToolButton* b : {fit_, zoomIn_, zoomOut_}) {
    const int w = std::max(h, QFontMetrics(font()).horizontalAdvance(b->text()) + 10);
    x -= w;
    b->setGeometry(x, r.bottom() + 1 - h, w, h);
    x -= 2;
  }
  zoomIn_->setEnabled(frames_ > 1 && FrameSpacing() < kMaxSpacing);
  zoomOut_->setEnabled(frames_ > 1 && !Fitted());
  fit_->setEnabled(frames_ > 1 && !Fitted());

  std::vector<size_t> order(markers_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return ClampedFrame(markers_[a].Frame) < ClampedFrame(markers_[b].Frame); });
  const QFontMetrics small(SmallFont());
  std::vector<int> laneEnds;  // the right end of what each lane holds so far
  lanes_.assign(markers_.size(), 0);
  for (size_t i : order) {
    const TimelineMarker& m = markers_[i];
    const int at = static_cast<int>(std::lround((ClampedFrame(m.Frame) - 1) * FrameSpacing()));
    const int number = m.Sound >= 0 ? small.horizontalAdvance(QString::number(m.Sound)) + 2 : 0;
    const bool numberLeft = NumberLeft(m);
    const int left = at - kMarkerSize / 2 - 4 - (numberLeft ? number : 0);
    const int right = at + kMarkerSize / 2 + 4 + (numberLeft ? 0 : number);
    size_t lane = 0;
    while (lane < laneEnds.size() && laneEnds[lane] > left) ++lane;
    if (lane == laneEnds.size()) laneEnds.push_back(right);
    laneEnds[lane] = right;
    lanes_[i] = static_cast<int>(lane);
  }
  laneCount_ = static_cast<int>(laneEnds.size());
}

void TimelineView::resizeEvent(QResizeEvent*) { Relayout(); }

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
  const size_t i = static_cast<size_t>(target - markers_.begin());
  const bool dragging = row == dragRow_ && dragged_;
  return {XOfFrame(dragging ? dragFrame_ : target->Frame), LaneCentre(i < lanes_.size() ? lanes_[i] : 0)};
}

int TimelineView::MarkerAt(QPoint p) const {
  for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
    if (!MarkerShown(it->Row)) continue;  // scrolled out of the lanes' band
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
  if (hasFocus()) {
    // Where the keyboard is: a dotted frame around the ruler.
    p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
    p.drawRect(r.adjusted(-kMargin + 2, -4, kMargin - 2, 0));
  }
  if (frames_ <= 0) {
    p.setPen(palette().text().color());
    p.drawText(r, Qt::AlignCenter, "Choose an animation to see its cues");
  } else {
    p.save();
    // Numbers and markers at the ends may reach into the margins; nothing
    // is drawn over the scroll bar.
    p.setClipRect(QRect(0, r.top(), width(), r.height() - kScrollAbove));
    PaintRuler(p);
    PaintTicks(p);
    PaintPlayhead(p);
    PaintMarkers(p);
    p.restore();
    PaintKey(p);
  }
  PaintWaveform(p);
}

// The ruler: a tick at every frame that has room for one, longer and
// numbered every few, so far apart that no two numbers touch; the first
// and last frames are always numbered.
void TimelineView::PaintRuler(QPainter& p) const {
  const QRect r = RulerRect();
  p.setPen(palette().text().color());
  p.drawLine(r.left(), r.top() + 22, r.right(), r.top() + 22);
  const double spacing = FrameSpacing();
  const QFontMetrics fm(font());
  const int numberWidth = fm.horizontalAdvance(QString::number(frames_)) + 8;
  int every = 1;
  for (const int e : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000}) {
    every = e;
    if (e * spacing >= numberWidth) break;
  }
  const int firstShown = std::max(1, FrameAtX(0) - every), lastShown = std::min(frames_, FrameAtX(width()) + every);
  auto numberRect = [&](int f) {
    const int x = XOfFrame(f), w = fm.horizontalAdvance(QString::number(f)) + 4;
    QRect box(x - w / 2, r.top(), w, fm.height());
    // An end of the ruler's numbers stays inside the view.
    if (x >= r.left() - 1 && x <= r.right() + 1) box.moveLeft(std::clamp(box.left(), 0, width() - w));
    return box;
  };
  const QRect lastBox = numberRect(frames_);
  int drawnTo = -1000000;
  for (int f = firstShown; f <= lastShown; ++f) {
    const int x = XOfFrame(f);
    const bool major = f == 1 || f == frames_ || f % every == 0;
    if (major || spacing >= 3) p.drawLine(x, r.top() + 22, x, r.top() + (major ? 14 : 18));
    if (!major) continue;
    const QRect box = numberRect(f);
    // A number only partly in sight is left out rather than cut.
    if (box.left() < 0 || box.right() >= width()) continue;
    if (box.left() <= drawnTo || (f != frames_ && box.right() >= lastBox.left() - 2)) continue;
    p.drawText(box, Qt::AlignCenter, QString::number(f));
    drawnTo = box.right() + 2;
  }
}

// The block's other commands, small grey marks under the ruler, each of
// its own kind; those without a frame stand at the end.
void TimelineView::PaintTicks(QPainter& p) const {
  const QRect r = RulerRect();
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const TimelineTick& t : ticks_) {
    const int x = t.Frame > 0 ? XOfFrame(t.Frame) : r.right() - 4;
    const QPointF c(x, r.top() + 27);
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    p.setPen(QPen(grey, 1.5));
    p.setBrush(grey);
    switch (static_cast<CommandKind>(t.Opcode)) {
      case CommandKind::MoveOrigin: p.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6)); break;
      case CommandKind::JumpVelocity: {
        const QPointF up[] = {{c.x(), c.y() - 4}, {c.x() + 4, c.y() + 3}, {c.x() - 4, c.y() + 3}};
        p.drawPolygon(up, 3);
        break;
      }
      case CommandKind::EmptyHands: p.drawEllipse(c, 3.5, 3.5); break;
      case CommandKind::Kill:
        p.drawLine(QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() + 3));
        p.drawLine(QPointF(c.x() - 3, c.y() + 3), QPointF(c.x() + 3, c.y() - 3));
        break;
      case CommandKind::Effect:
        // A star, apart from the cues' diamond.
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
        p.drawLine(QPointF(c.x() - 2.5, c.y() - 3.5), QPointF(c.x() + 2.5, c.y() + 3.5));
        p.drawLine(QPointF(c.x() - 2.5, c.y() + 3.5), QPointF(c.x() + 2.5, c.y() - 3.5));
        break;
      case CommandKind::PlaySound: p.drawLine(QPointF(c.x(), c.y() - 3), QPointF(c.x(), c.y() + 3)); break;
    }
  }
  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing, false);
}

const TimelineTick* TimelineView::TickAt(QPoint at) const {
  const QRect r = RulerRect();
  if (at.y() < r.top() + 21 || at.y() > r.top() + 33) return nullptr;
  const TimelineTick* best = nullptr;
  int nearest = 6;
  for (const TimelineTick& t : ticks_) {
    const int x = t.Frame > 0 ? XOfFrame(t.Frame) : r.right() - 4;
    if (std::abs(at.x() - x) < nearest) {
      nearest = std::abs(at.x() - x);
      best = &t;
    }
  }
  return best;
}

// The preview's frame: a line across the ruler.
void TimelineView::PaintPlayhead(QPainter& p) const {
  if (playhead_ <= 0 || playhead_ > frames_) return;
  const QRect r = RulerRect();
  const int x = XOfFrame(playhead_);
  p.setPen(QPen(palette().highlight().color(), 2));
  p.drawLine(x, r.top() + 10, x, r.bottom() - kKeyHeight);
}

// The cues, each with its sound number, inside the lanes' band (lanes
// scrolled away are not drawn over the ruler's numbers).
void TimelineView::PaintMarkers(QPainter& p) const {
  const QColor text = palette().text().color();
  const QFont small = SmallFont();
  const QFontMetrics smallMetrics(small);
  p.setClipRect(QRect(0, LanesTop(), lanesOverflow_ ? laneScroll_->x() - 1 : width(), LanesBottom() - LanesTop()));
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
    if (m.Sound >= 0) {
      p.setFont(small);
      p.setPen(m.Silent ? QColor(Qt::red) : text);
      const QString number = QString::number(m.Sound);
      const int w = smallMetrics.horizontalAdvance(number) + 2;
      const int x = NumberLeft(m) ? c.x() - kMarkerSize / 2 - 3 - w : c.x() + kMarkerSize / 2 + 3;
      p.drawText(QRect(x, c.y() - smallMetrics.height() / 2, w, smallMetrics.height()),
                 NumberLeft(m) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter, number);
      p.setFont(font());
    }
  }
}

// The key to the shapes.
void TimelineView::PaintKey(QPainter& p) const {
  const QRect r = RulerRect();
  const QColor text = palette().text().color();
  const QFont small = SmallFont();
  p.setFont(small);
  const QFontMetrics fm(small);
  int x = r.left();
  const int y = r.bottom() - kKeyHeight / 2;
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

// The sound picked last, in the level sound list or as a cue: its caption
// and its samples one after another, one vertical line per pixel column
// from the lowest to the highest value in it.
void TimelineView::PaintWaveform(QPainter& p) const {
  const QRect w = WaveRect();
  p.setPen(palette().text().color());
  const QFontMetrics fm(font());
  const QString caption = waveCaption_.isEmpty() ? QString("Pick a level sound or a cue to see its sound") : waveCaption_;
  // A caption wider than the view ends in an ellipsis; its tooltip holds it whole.
  p.drawText(QRect(w.left(), w.top() - fm.height() - 3, w.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             fm.elidedText(caption, Qt::ElideRight, w.width()));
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
  if (row < 0) {
    // Away from the markers, the ruler scrubs: the preview follows.
    if (frames_ > 0 && RulerRect().contains(e->position().toPoint()) && FramePicked) {
      scrubbing_ = true;
      FramePicked(ClampedFrame(FrameAtX(e->position().toPoint().x())));
    }
    return;
  }
  dragRow_ = row;
  dragged_ = false;
  dragFrame_ = 0;
  SetSelectedRow(row);
  if (RowPicked) RowPicked(row);
}

void TimelineView::mouseMoveEvent(QMouseEvent* e) {
  if (scrubbing_ && (e->buttons() & Qt::LeftButton)) {
    const int frame = ClampedFrame(FrameAtX(e->position().toPoint().x()));
    if (frame != playhead_ && FramePicked) FramePicked(frame);
    return;
  }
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
  if (e->button() == Qt::LeftButton) scrubbing_ = false;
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
  // Ctrl++ and Ctrl+- zoom about the picked cue, or the middle of the view;
  // Ctrl+0 fits the animation.
  if (e->modifiers() & Qt::ControlModifier) {
    const QPoint picked = MarkerPoint(selected_);
    const int x = picked.x() >= 0 && picked.x() < width() ? picked.x() : RulerRect().center().x();
    switch (e->key()) {
      case Qt::Key_Plus:
      case Qt::Key_Equal: Zoom(kZoomStep, x); return;
      case Qt::Key_Minus: Zoom(1 / kZoomStep, x); return;
      case Qt::Key_0: Fit(); return;
      default: break;
    }
  }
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
  // Ctrl+wheel zooms about the frame under the pointer.
  if (e->modifiers() & Qt::ControlModifier) {
    const int steps = e->angleDelta().y();
    if (steps != 0) Zoom(std::pow(kZoomStep, steps / 120.0), static_cast<int>(e->position().x()));
    e->accept();
    return;
  }
  const QPoint d = e->angleDelta();
  // The wheel scrolls the lanes when they overflow; sideways (or with
  // Shift) it scrolls the frames.
  if (lanesOverflow_ && d.y() != 0 && d.x() == 0 && !(e->modifiers() & Qt::ShiftModifier)) {
    laneScroll_->setValue(laneScroll_->value() - d.y() * LaneStep() * 2 / 120);
    e->accept();
    return;
  }
  if (!scroll_->isVisible()) return QWidget::wheelEvent(e);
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
      if (!m->Name.isEmpty()) tip += " \u2014 " + m->Name;
      if (m->Silent) tip += " (the level has no such sound: nothing plays)";
      if (m->Frame < 1 || m->Frame > frames_) tip += " (outside the animation's frames)";
      QToolTip::showText(help->globalPos(), tip, this);
    } else if (const TimelineTick* t = TickAt(help->pos()); t && !t->Text.isEmpty()) {
      // Commands at one frame say what each does, one a line.
      QStringList lines;
      for (const TimelineTick& other : ticks_)
        if (other.Frame == t->Frame && !other.Text.isEmpty()) lines << other.Text;
      QToolTip::showText(help->globalPos(), lines.join("\n"), this);
    } else if (WaveRect().adjusted(0, -QFontMetrics(font()).height() - 3, 0, 0).contains(help->pos()) && !waveCaption_.isEmpty()) {
      QToolTip::showText(help->globalPos(), waveCaption_, this);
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
