/*
 * Shows one animation of a moveable, posed frame by frame, and plays it in game time. SetSubject
 * notes what to show and Decode reads it once the window is visible; SetFrame then poses a frame
 * and asks the picture to repaint, which calls back into Render. While playing, Tick turns elapsed
 * time into frames due and AdvancePlayback reports each one before drawing the last. Frames count
 * from 1. The level is held by pointer and read later, so it must live as long as it is the
 * subject.
 */
#include "ui/preview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/audio_output.h"

namespace halvesk {

namespace {

constexpr int kGameFramesPerSecond = 30;

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("PreviewWindow");
  setWindowTitle("Preview");
  resize(520, 560);
  Picture = new PreviewPicture(this);
  Picture->setObjectName("Picture");
  Picture->setAccessibleName("Preview");
  Picture->setMinimumSize(200, 200);
  PlayButton = new QPushButton("&Play animation", this);
  PlayButton->setObjectName("PlayButton");
  LandChoice = new QRadioButton("&Land", this);
  LandChoice->setObjectName("LandChoice");
  WaterChoice = new QRadioButton("&Water", this);
  WaterChoice->setObjectName("WaterChoice");
  LandChoice->setChecked(true);
  ResetViewButton = new QPushButton("&Reset view", this);
  ResetViewButton->setObjectName("ResetViewButton");
  FrameLabel = new QLabel(this);
  FrameLabel->setObjectName("FrameLabel");
  FrameLabel->setAccessibleName("Frame");
  // Room for the longest text keeps the buttons from shifting as the numbers grow.
  FrameLabel->setMinimumWidth(FrameLabel->fontMetrics().horizontalAdvance("Frame 00000 of 00000"));

  NoteLabel = new QLabel(this);
  NoteLabel->setObjectName("NoteLabel");
  NoteLabel->setWordWrap(true);
  NoteLabel->hide();

  auto* controls = new QHBoxLayout;
  controls->addWidget(PlayButton);
  controls->addWidget(LandChoice);
  controls->addWidget(WaterChoice);
  controls->addStretch(1);
  controls->addWidget(FrameLabel);
  controls->addWidget(ResetViewButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Picture, 1);
  layout->addLayout(controls);
  layout->addWidget(NoteLabel);

  connect(PlayButton, &QPushButton::clicked, this, [this] { playing_ ? Stop() : Play(); });
  connect(ResetViewButton, &QPushButton::clicked, this, [this] { ResetView(); });
  timer_.setTimerType(Qt::PreciseTimer);
  // 1000 / 30 / 2 gives 16 ms, about two ticks a frame, so a frame comes due at most about one
  // tick before it is noticed. The clock, not this interval, sets the pace.
  timer_.setInterval(1000 / kGameFramesPerSecond / 2);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  setFocusPolicy(Qt::StrongFocus);
  SetFrame(1);
}

PreviewWindow::~PreviewWindow() = default;

// The same subject again changes nothing, so playing goes on undisturbed. The serial tells apart
// two states of a level at the same address: a new one forces decoding again.
void PreviewWindow::SetSubject(const TR2_Nivel* level, Game game, int moveable, int animation, int serial) {
  if (level == level_ && game == game_ && moveable == moveable_ && animation == animation_ && serial == serial_) return;
  // Stopped before the fields change, as Stop poses and reports with the subject it was playing.
  Stop();
  const bool sameLevel = level == level_ && serial == serial_;
  level_ = level;
  game_ = game;
  moveable_ = moveable;
  animation_ = animation;
  serial_ = serial;
  decoded_ = false;
  // The scene is built from the level alone, so another animation of the same level keeps it.
  if (!sameLevel) scene_.reset();
  pose_.reset();
  frame_ = 1;
  // A hidden window decodes nothing; showEvent does it later.
  if (isVisible()) Decode();
  SetFrame(1);
}

// The animation's frames count also when its body cannot be posed: its cues
// still play in time.
int PreviewWindow::FrameCount() const { return decoded_ ? std::max(0, frames_.FrameCount()) : 0; }

Condition PreviewWindow::Where() const { return WaterChoice->isChecked() ? Condition::Water : Condition::Land; }

// The first reason found is the one told: no level, then the frames, then the mesh tree, then the
// model's own problems. A subject not yet decoded gives empty text.
QString PreviewWindow::Problem() const {
  if (!level_) return "No animation chosen";
  if (!decoded_) return {};
  if (!frames_.Problem.empty()) return QString::fromStdString("This animation cannot be shown: " + frames_.Problem);
  if (!model_.TreeIntact) return "This moveable cannot be posed: its mesh tree is damaged";
  if (!model_.Problems.empty()) return QString::fromStdString(model_.Problems.front());
  return {};
}

// Only the chosen moveable and animation are decoded, when first shown.
void PreviewWindow::Decode() {
  if (decoded_ || !level_) return;
  if (moveable_ < 0 || static_cast<size_t>(moveable_) >= level_->Moveables.size() || animation_ < 0 ||
      static_cast<size_t>(animation_) >= level_->Animations.size()) {
    model_ = {};
    frames_ = {};
    frames_.FrameEnd = -1;
    frames_.Problem = "the level has no such animation";
  } else {
    // The model comes first, since decoding the frames needs its mesh count.
    model_ = DecodeDrawnModel(*level_, game_, static_cast<size_t>(moveable_));
    frames_ = DecodeAnimationFrames(*level_, game_, static_cast<size_t>(animation_), model_.Meshes.size());
  }
  // Worked out once for the animation rather than for each frame, so the framing holds still while
  // it plays.
  framing_ = FramingBox(frames_);
  if (!scene_) scene_ = std::make_unique<PoseScene>(*level_, game_);
  decoded_ = true;
}

void PreviewWindow::SetNote(const QString& note) {
  NoteLabel->setText(note);
  NoteLabel->setVisible(!note.isEmpty());
}

// With 40 frames, 0 becomes 1 and 41 becomes 40. With no count known the number is kept, at least
// 1, and FrameShown is told 0.
void PreviewWindow::SetFrame(int frame) {
  const int count = FrameCount();
  frame_ = count > 0 ? std::clamp(frame, 1, count) : std::max(1, frame);
  UpdatePose();
  FrameLabel->setText(count > 0 ? QString("Frame %1 of %2").arg(frame_).arg(count) : QString());
  Picture->update();
  if (FrameShown) FrameShown(count > 0 ? frame_ : 0);
}

void PreviewWindow::UpdatePose() {
  // Dropped first, so that a pose of an earlier subject is never drawn for one not yet decoded.
  pose_.reset();
  if (decoded_) pose_ = PoseAt(model_, frames_, frame_);
  const QString problem = Problem();
  Picture->setToolTip(problem);
  // Stays enabled while playing, as the same button stops it.
  PlayButton->setEnabled(FrameCount() > 0 || playing_);
}

void PreviewWindow::Play() {
  if (playing_ || FrameCount() <= 0) return;
  playing_ = true;
  PlayButton->setText("&Stop");
  if (PlayingChanged) PlayingChanged(true);
  framesPlayed_ = 0;
  clock_.start();
  timer_.start();
  // The starting frame is reported at once and not counted in framesPlayed_; the first tick that
  // finds a frame due moves on to the next.
  if (FrameReached) FrameReached(frame_);
}

void PreviewWindow::Stop() {
  if (!playing_) return;
  // Cleared before the callbacks, so a Stop called from PlayingChanged returns at once and the
  // loop in AdvancePlayback ends.
  playing_ = false;
  timer_.stop();
  PlayButton->setText("&Play animation");
  StopAudio();
  if (PlayingChanged) PlayingChanged(false);
  UpdatePose();
}

// The frames due since playing began, at the game's rate, each reported in
// order; a slow machine skips drawing, never a cue.
void PreviewWindow::Tick() {
  // Counted from the start of playing, so late ticks add no drift: at 100 ms 3 frames are due, and
  // with 1 played 2 are advanced.
  const long long due = clock_.elapsed() * kGameFramesPerSecond / 1000;
  if (due > framesPlayed_) AdvancePlayback(static_cast<int>(due - framesPlayed_));
}

void PreviewWindow::AdvancePlayback(int frames) {
  const int count = FrameCount();
  if (!playing_ || count <= 0) return;
  // FrameReached may stop the playing, so playing_ is looked at before each frame.
  for (int i = 0; i < frames && playing_; ++i) {
    ++framesPlayed_;
    // Wraps from the last frame to the first: of 40 frames, 39 gives 40 and 40 gives 1.
    frame_ = frame_ % count + 1;
    if (FrameReached) FrameReached(frame_);
  }
  if (playing_) SetFrame(frame_);
}

// The reference is to the window's own buffer, which the next call draws over or resizes.
const RenderTarget& PreviewWindow::Render(int width, int height) {
  if (target_.Width != width || target_.Height != height) target_.Resize(width, height);
  if (pose_ && scene_)
    scene_->Draw(model_, *pose_, framing_, view_, target_);
  else
    target_.Resize(width, height);
  return target_;
}

void PreviewWindow::TurnView(float yaw, float pitch) {
  view_.Yaw += yaw;
  // Pitch is held within 1.5 either way, while yaw turns without limit: 1.45 plus 0.1 stops at
  // 1.5.
  view_.Pitch = std::clamp(view_.Pitch + pitch, -1.5f, 1.5f);
  Picture->update();
}

void PreviewWindow::ZoomView(float factor) {
  view_.Zoom = std::clamp(view_.Zoom * factor, 0.2f, 20.0f);
  Picture->update();
}

void PreviewWindow::ResetView() {
  view_ = PoseView{};
  Picture->update();
}

void PreviewWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!decoded_ && level_) {
    Decode();
    // Sets the frame again now that the count is known, which clamps it and fills the label.
    SetFrame(frame_);
  }
}

void PreviewWindow::hideEvent(QHideEvent* e) {
  Stop();
  QWidget::hideEvent(e);
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Left:
      // Stepping stops at either end instead of wrapping as playback does. While playing, playback
      // carries on from the frame stepped to.
      SetFrame(frame_ - 1);
      return;
    case Qt::Key_Right:
      SetFrame(frame_ + 1);
      return;
    case Qt::Key_Home:
      ResetView();
      return;
    case Qt::Key_Space:
      playing_ ? Stop() : Play();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

PreviewPicture::PreviewPicture(PreviewWindow* owner) : QWidget(owner), owner_(owner) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Qt then does not clear the widget before painting; the image is rendered at the widget's full
  // size and covers it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPicture::paintEvent(QPaintEvent*) {
  const RenderTarget& t = owner_->Render(width(), height());
  QPainter p(this);
  // QImage does not copy the pixels here, so the target must stay untouched until drawImage is
  // done. A row is Width * 4 bytes.
  const QImage image(reinterpret_cast<const uchar*>(t.Pixels.data()), t.Width, t.Height, t.Width * 4, QImage::Format_RGB32);
  p.drawImage(0, 0, image);
  const QString problem = owner_->Problem();
  // Written over the picture only when no pose is shown; otherwise the problem is left to the
  // tooltip.
  if (!owner_->ShownPose() && !problem.isEmpty()) {
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, problem);
  }
}

void PreviewPicture::mousePressEvent(QMouseEvent* e) { last_ = e->position().toPoint(); }

void PreviewPicture::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  const QPoint now = e->position().toPoint();
  // Measured from the last position, not from the press: each pixel turns the view by 0.01, so 100
  // pixels add 1.0.
  owner_->TurnView((now.x() - last_.x()) * 0.01f, (now.y() - last_.y()) * 0.01f);
  last_ = now;
}

void PreviewPicture::wheelEvent(QWheelEvent* e) {
  // One wheel notch is 120, a factor of 1.15; a notch back gives 1 / 1.15 and, within the zoom
  // limits, undoes it.
  owner_->ZoomView(std::pow(1.15f, e->angleDelta().y() / 120.0f));
  e->accept();
}

}  // namespace halvesk
