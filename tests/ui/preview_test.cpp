// The preview window: the posed moveable, following the cues and playing them
// in time.
#include "support/editor_window.h"

namespace {

// The preview follows the picked cue and the ruler; Play animation reaches
// each frame in order and plays the cues there that fit Land or Water; Stop
// and hiding the window stop it.
// An effect that plays a sound of its own (TR1's bubbles, sound 37) is
// heard at its frame with the cues.
TEST_F(EditorExtras, PreviewPlaysTheSoundsOfEffects) {
  std::vector<int> playedAt;
  SetWaveSink([&](std::span<const uint8_t>) { playedAt.push_back(w->Preview->Frame()); });
  Open(EditedLevel("bubbles.phd", Game::TR1, [](TR2_Nivel& l, EditorState& s) {
    l.SoundMapTR1[7] = l.SoundMapTR1[37] = l.SoundMapTR1[5];
    ASSERT_TRUE(InsertCommand(l, s.CurrentAnimation, 0, {CommandKind::Effect, {StoredFrame(l, s.CurrentAnimation, 5), 3, 0}}));
    ASSERT_TRUE(InsertCommand(l, s.CurrentAnimation, 0, {CommandKind::Effect, {StoredFrame(l, s.CurrentAnimation, 6), 12, 0}}));
  }));
  ChooseBusyAnimation();
  w->PreviewAction->trigger();
  w->Preview->LandChoice->click();
  w->Preview->SetFrame(1);
  playedAt.clear();
  w->Preview->PlayButton->click();
  w->Preview->AdvancePlayback(10);
  w->Preview->PlayButton->click();
  // The cues at 1 and 3, the bubbles at 5; hands free (6) plays nothing.
  EXPECT_EQ(playedAt, (std::vector<int>{1, 3, 5, 1}));
}

TEST_F(EditorExtras, PreviewFollowsTheCuesAndPlaysThemInTime) {
  std::vector<int> playedAt;
  SetWaveSink([&](std::span<const uint8_t>) { playedAt.push_back(w->Preview->Frame()); });
  // Sound 7 plays the sample sound 5 plays.
  Open(EditedLevel("preview.phd", Game::TR1, [](TR2_Nivel& l, EditorState&) { l.SoundMapTR1[7] = l.SoundMapTR1[5]; }));
  ChooseBusyAnimation();
  w->PreviewAction->trigger();
  ASSERT_TRUE(w->Preview->isVisible());
  EXPECT_EQ(w->Preview->FrameCount(), 10);
  // The fixture's frames hold no keyframes: the preview says why, and the
  // cues still play in time.
  EXPECT_FALSE(w->Preview->ShownPose());
  EXPECT_EQ(w->Preview->Problem().toStdString(), "This animation cannot be shown: its frame rate is 0");

  w->ListSoundAnim->setCurrentRow(1);  // sound 7 at frame 3
  EXPECT_EQ(w->Preview->Frame(), 3);
  EXPECT_EQ(w->Timeline->Playhead(), 3);
  EXPECT_EQ(w->Preview->FrameLabel->text().toStdString(), "Frame 3 of 10");
  QTest::keyClick(w->Preview, Qt::Key_Right);
  EXPECT_EQ(w->Preview->Frame(), 4);
  w->TabControl1->setCurrentIndex(1);
  QTest::mousePress(w->Timeline, Qt::LeftButton, {}, QPoint(w->Timeline->XOfFrame(7), 20));
  EXPECT_EQ(w->Preview->Frame(), 7);
  EXPECT_EQ(w->Timeline->Playhead(), 7);
  QTest::mouseRelease(w->Timeline, Qt::LeftButton, {}, QPoint(w->Timeline->XOfFrame(7), 20));

  struct Case {
    QRadioButton* Choice;
    std::vector<int> Frames;  // where cues play, from frame 1 round to frame 1 again
  };
  // Sound 5 on land at frame 1, sound 7 with both flags (water) at 2, sound 7
  // without a flag at 3; the cue before the animation's start never plays.
  for (const Case& c : {Case{w->Preview->LandChoice, {1, 3, 1}}, Case{w->Preview->WaterChoice, {2, 3}}}) {
    SCOPED_TRACE(c.Choice->text().toStdString());
    c.Choice->click();
    w->Preview->SetFrame(1);
    playedAt.clear();
    w->Preview->PlayButton->click();
    EXPECT_TRUE(w->Preview->Playing());
    EXPECT_EQ(w->Preview->PlayButton->text().toStdString(), "&Stop");
    w->Preview->AdvancePlayback(10);  // round to frame 1 again
    EXPECT_EQ(w->Preview->Frame(), 1);
    EXPECT_EQ(playedAt, c.Frames);
    w->Preview->PlayButton->click();
    EXPECT_FALSE(w->Preview->Playing());
    w->Preview->AdvancePlayback(3);
    EXPECT_EQ(playedAt, c.Frames);
  }
  // Hiding the window stops the playback at once and unticks View, Preview.
  w->Preview->PlayButton->click();
  w->Preview->close();
  EXPECT_FALSE(w->Preview->Playing());
  EXPECT_FALSE(w->PreviewAction->isChecked());
  SetWaveSink({});
  EXPECT_TRUE(prompts.Boxes.empty()) << BoxTexts()[0];
}

TEST_F(EditorExtras, PreviewPosesRealLara) {
  const std::string real = std::string(HALVESK_LEVELS_DIR) + "/tr1-test1.phd";
  if (!FileExists(real)) GTEST_SKIP() << "no " << real;
  const std::string path = dir.File("real.phd");
  WriteBytes(path, ReadFileBytes(real));
  Open(path);
  ChooseMoveable(0);
  w->ListAnim->setCurrentRow(0);
  w->PreviewAction->trigger();
  EXPECT_GT(w->Preview->FrameCount(), 1);
  ASSERT_TRUE(w->Preview->ShownPose());
  w->Preview->SetFrame(2);
  ASSERT_TRUE(w->Preview->ShownPose());
  EXPECT_EQ(w->Preview->ShownPose()->Meshes.size(), program->Doc.Level().Moveables[0].NumMeshes);
  // Something of Lara is drawn over the background.
  const RenderTarget& picture = w->Preview->Render(200, 300);
  EXPECT_GT(std::count_if(picture.Pixels.begin(), picture.Pixels.end(), [&](uint32_t p) { return p != picture.Pixels[0]; }), 1000);
}

}  // namespace
