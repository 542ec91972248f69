// The preview window (View, Preview): the chosen moveable posed at the
// current frame of the chosen animation, textured as in the game. Drag to
// turn it, the wheel to come nearer, "Reset view" (or Home) to start again;
// Left and Right step a frame. "Play animation" runs the animation at the
// game's 30 frames a second, looping, and reports each frame reached so that
// the main window plays the cues there; Stop, hiding the window or closing
// the editor stops it at once.
//
// It decodes the moveable only while shown (a level's moveables are never
// decoded on open), draws with the core's renderer, and reports what the
// user does through its callbacks.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "anim/cue_list.h"
#include "pose/moveable_model.h"
#include "pose/pose_renderer.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace halvesk {

class PreviewPicture;

class PreviewWindow : public QWidget {
  Q_OBJECT
public:
  explicit PreviewWindow(QWidget* parent = nullptr);
  ~PreviewWindow() override;

  // What to show: a moveable (from 0) and an animation (an index into the
  // level's Animations) of a level; a new serial says the level itself was
  // replaced. A null level shows nothing. The frame starts at 1 when the
  // animation changes.
  void SetSubject(const TR2_Nivel* level, Game game, int moveable, int animation, int serial);
  // Shows frame `frame` (from 1), held inside the animation.
  void SetFrame(int frame);
  int Frame() const { return frame_; }
  int FrameCount() const;
  bool Playing() const { return playing_; }
  Condition Where() const;
  // The pose drawn, when there is one, and why there is none.
  const std::optional<Pose>& ShownPose() const { return pose_; }
  QString Problem() const;
  // A line under the controls about the playback (empty hides it).
  void SetNote(const QString& note);

  void Play();
  void Stop();
  // Moves the playback on by `frames` frames, reporting each: the timer's
  // step, and the tests'.
  void AdvancePlayback(int frames);

  // The frame shown changed (the timeline draws its playhead there).
  std::function<void(int frame)> FrameShown;
  // Playback reached a frame (also the one it starts on): play its cues.
  std::function<void(int frame)> FrameReached;
  // Playback started or stopped.
  std::function<void(bool playing)> PlayingChanged;

  // The controls, by caption.
  PreviewPicture* Picture = nullptr;
  QPushButton* PlayButton = nullptr;
  QRadioButton* LandChoice = nullptr;
  QRadioButton* WaterChoice = nullptr;
  QPushButton* ResetViewButton = nullptr;
  QLabel* FrameLabel = nullptr;
  QLabel* NoteLabel = nullptr;

  // Draws the pose into a picture of the given size (the picture's paint).
  const RenderTarget& Render(int width, int height);
  void TurnView(float yaw, float pitch);
  void ZoomView(float factor);
  void ResetView();

protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

private:
  void Decode();
  void UpdatePose();
  void Tick();

  const TR2_Nivel* level_ = nullptr;
  Game game_ = Game::TR1;
  int moveable_ = -1;
  int animation_ = -1;
  int serial_ = -1;
  bool decoded_ = false;
  MoveableModel model_;
  AnimationFrames frames_;
  std::array<int16_t, 6> framing_{};
  std::unique_ptr<PoseScene> scene_;
  std::optional<Pose> pose_;
  RenderTarget target_;
  PoseView view_;
  int frame_ = 1;
  bool playing_ = false;
  QTimer timer_;
  QElapsedTimer clock_;
  long long framesPlayed_ = 0;
};

// The picture: the drawn pose; drag turns it, the wheel zooms.
class PreviewPicture : public QWidget {
  Q_OBJECT
public:
  explicit PreviewPicture(PreviewWindow* owner);

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

private:
  PreviewWindow* owner_;
  QPoint last_;
};

}  // namespace halvesk
