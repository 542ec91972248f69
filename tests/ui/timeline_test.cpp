// The Timeline tab: its markers, dragging them, the waveform, the ruler
// scrolled and zoomed, and the keyboard on it.
#include "support/editor_window.h"

namespace {

// The Timeline tab: the timeline takes the page's width beside the
// animation list (the level sound list stands over the first page only),
// grows with the window, and the moveable is chosen there too.
TEST_F(EditorWindow, TimelineTabTakesTheWidthAndChoosesTheMoveable) {
  Open(Level("tab.tr2", 2));
  w->TabControl1->setCurrentIndex(1);
  EXPECT_FALSE(w->GroupBox5->isVisible());
  auto right = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(c->width(), 0)).x(); };
  auto left = [](const QWidget* c) { return c->mapTo(c->window(), QPoint(0, 0)).x(); };
  EXPECT_LT(right(w->GroupBox2), left(w->Timeline));
  EXPECT_LE(right(w->Timeline), right(w->TabControl1));
  EXPECT_GT(right(w->Timeline), left(w->GroupBox5) + w->GroupBox5->width() / 2);
  const int width = w->Timeline->width();
  w->resize(w->size() + QSize(300, 0));
  EXPECT_EQ(w->Timeline->width(), width + 200);
  EXPECT_LE(right(w->Timeline), right(w->TabControl1));

  // Either drop-down chooses the moveable, and both show it.
  EXPECT_EQ(Rows(w->TimelineMoveables), Rows(w->ListMoveables));
  EXPECT_EQ(w->TimelineMoveables->currentIndex(), 0);
  w->TimelineMoveables->setCurrentIndex(3);
  emit w->TimelineMoveables->activated(3);
  EXPECT_EQ(w->ListMoveables->currentIndex(), 3);
  EXPECT_EQ(program->Editor.CurrentMoveable, 3);
  EXPECT_EQ(Rows(w->ListAnim).size(), 6u);
  ChooseMoveable(1);
  EXPECT_EQ(w->TimelineMoveables->currentIndex(), 1);

  w->TabControl1->setCurrentIndex(0);
  EXPECT_TRUE(w->GroupBox5->isVisible());

  // Uses and Problems are the level's: the page shows them alone, across
  // its width, with no animation list and no empty box beside them; back on
  // the first page the animation list is there again.
  w->TabControl1->setCurrentWidget(w->ReviewPage);
  EXPECT_FALSE(w->GroupBox2->isVisible());
  EXPECT_FALSE(w->GroupBox5->isVisible());
  // The margins a style gives grow with the layout's scale.
  const int margin = static_cast<int>(16 * w->LayoutScale() + 0.5);
  for (QWidget* box : {static_cast<QWidget*>(w->Review->UsesBox), static_cast<QWidget*>(w->Review->ProblemsBox)}) {
    EXPECT_LE(left(box), left(w->TabControl1) + margin);
    EXPECT_GE(right(box), right(w->TabControl1) - margin);
  }
  w->TabControl1->setCurrentIndex(0);
  EXPECT_TRUE(w->GroupBox2->isVisible());
}

// The timeline's keys act only on what it draws: an animation of no frames
// draws nothing, and Shift+Right moves nothing.
TEST(Timeline, KeysDoNothingWhereNoFrameIsDrawn) {
  TimelineView view;
  int moved = 0, picked = 0;
  view.MarkerMoved = [&](int, int, bool) { ++moved; };
  view.RowPicked = [&](int) { ++picked; };
  for (int frames : {0, 10}) {
    view.SetAnimation(frames, {TimelineMarker{0, 3, Condition::Land, false, "Sound # 1 Frame: 3"}}, {});
    view.SetSelectedRow(0);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Left);
  }
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(picked, 1);
}

TEST_F(EditorExtras, TimelineMarkersAreTheCommandRowsOfEveryAnimation) {
  Open(Level("markers.tr2", 2));
  int animations = 0;
  for (int m = 0; m < w->ListMoveables->count(); ++m) {
    ChooseMoveable(m);
    if (!w->ListAnim->isEnabled()) continue;
    for (int a = 0; a < w->ListAnim->count(); ++a) {
      w->ListAnim->setCurrentRow(a);
      ++animations;
      ASSERT_EQ(MarkerTexts(), Rows(w->ListSoundAnim)) << "moveable " << m << " animation " << a + 1;
      EXPECT_EQ(w->Timeline->Frames(), program->Editor.FramesInAnimation);
    }
  }
  EXPECT_EQ(animations, kCueLevelAnimations - 0) << "every animation of every moveable";

  // The busy animation: land, no flag, water and both-flag cues; the one
  // stored before the animation's start shows at frame 0, outside.
  ChooseBusyAnimation();
  const std::vector<TimelineMarker>& m = w->Timeline->Markers();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].Where, Condition::Land);
  EXPECT_EQ(m[1].Where, Condition::Both);
  EXPECT_EQ(m[2].Where, Condition::Water);
  EXPECT_EQ(m[2].Frame, 0);
  EXPECT_EQ(m[3].Where, Condition::Water);
  // Animation 1 of Lara holds one jump command: a tick, not a cue.
  ChooseMoveable(0);
  w->ListAnim->setCurrentRow(0);
  EXPECT_TRUE(w->Timeline->Markers().empty());
  ASSERT_EQ(w->Timeline->Ticks().size(), 1u);
  EXPECT_EQ(w->Timeline->Ticks()[0].Opcode, 2);

  // Clicking a marker picks the same row of the command list.
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  QTest::mouseClick(w->Timeline, Qt::LeftButton, {}, w->Timeline->MarkerPoint(1));
  EXPECT_EQ(SelectedRow(w->ListSoundAnim), 1);
  EXPECT_EQ(w->Edit1->text().toStdString(), "3");
}

// The block's other commands say what they do when pointed at, effects by
// their game's name and the sounds they play.
TEST_F(EditorExtras, TicksSayWhatTheirCommandsDo) {
  const std::string path = EditedLevel("effects.tr2", Game::TR3, [](TR2_Nivel& level, EditorState& s) {
    ASSERT_TRUE(InsertCommand(level, s.CurrentAnimation, 0, {CommandKind::Effect, {StoredFrame(level, s.CurrentAnimation, 4), 0x4000 | 32, 0}}));
    ASSERT_TRUE(InsertCommand(level, s.CurrentAnimation, 0, {CommandKind::Effect, {StoredFrame(level, s.CurrentAnimation, 4), 6, 0}}));
  });
  Open(path);
  ChooseBusyAnimation();
  std::vector<std::string> texts;
  for (const TimelineTick& t : w->Timeline->Ticks()) texts.push_back(t.Text.toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{"Effect at frame 4: effect 6: Chandelier, plays sound 278",
                                             "Effect at frame 4: effect 32: Lara: footprint and footstep (left foot)"}));
  // Lara's first animation holds a jump.
  ChooseMoveable(0);
  w->ListAnim->setCurrentRow(0);
  ASSERT_EQ(w->Timeline->Ticks().size(), 1u);
  EXPECT_EQ(w->Timeline->Ticks()[0].Text.toStdString().rfind("Jump velocity: vertical ", 0), 0u) << w->Timeline->Ticks()[0].Text.toStdString();
}

TEST_F(EditorExtras, DraggingAMarkerUpdatesItsFrameAndUndoes) {
  Open(Level("drag.tr2", 2));
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  const std::vector<uint8_t> before = LevelNow(Game::TR2);
  TimelineView* t = w->Timeline;
  const QPoint from = t->MarkerPoint(1);  // sound 7 at frame 3
  const QPoint to(t->XOfFrame(8), from.y());
  QTest::mousePress(t, Qt::LeftButton, {}, from);
  QTest::mouseMove(t, QPoint((from.x() + to.x()) / 2, from.y()));
  QTest::mouseMove(t, to);
  QTest::mouseRelease(t, Qt::LeftButton, {}, to);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 8");
  EXPECT_EQ(w->Timeline->Markers()[1].Frame, 8);
  EXPECT_EQ(SelectedRow(w->ListSoundAnim), 1);
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Update Sound # 7 Frame: 8 (Lara pistol animations, Animation #3)");
  // The keyboard moves the picked cue by a frame.
  QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 9");
  // A run of Shift+arrow moves is one step to undo.
  QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(t, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 10");
  EXPECT_EQ(w->Undo1->text().toStdString(), "&Undo Update Sound # 7 Frame: 10 (Lara pistol animations, Animation #3)");
  w->Undo1->trigger();
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 8");
  w->Undo1->trigger();
  EXPECT_EQ(LevelNow(Game::TR2), before);
  EXPECT_EQ(Rows(w->ListSoundAnim)[1], "Sound # 7 Frame: 3");
}

TEST_F(EditorExtras, WaveformHoldsEveryValueOfTheSound) {
  std::vector<uint8_t> pcm(300);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 7);
  const std::string path = dir.File("wave.phd");
  WriteBytes(path, CueLevelBytes(1, 0, pcm));
  Open(path);
  w->ListBox1->setCurrentRow(2);  // sound 5: one sample
  EXPECT_EQ(w->Timeline->WaveValueCount(), pcm.size());
  EXPECT_EQ(w->Timeline->WaveCaption().toStdString(), "Sound #5: Lara: climbing up \u00B7 1 sample \u00B7 0.01 s");
  EXPECT_EQ(w->SoundInfo->text(), w->Timeline->WaveCaption());  // the line under the level sound list

  // TR2 without a bank says what is missing.
  Open(Level("nobank.tr2", 2));
  w->ListBox1->setCurrentRow(2);
  EXPECT_EQ(w->Timeline->WaveValueCount(), 0u);
  EXPECT_EQ(w->Timeline->WaveCaption().toStdString(), "Sound #5: Lara: climbing up \u00B7 open a SFX file to see it");
}

// An animation too long for the view scrolls its ruler; a picked cue is
// brought into sight, and frames and places agree wherever the ruler stands.
TEST_F(EditorExtras, LongAnimationsScrollToThePickedCue) {
  const std::string path = EditedLevel("long.tr2", Game::TR2, [](TR2_Nivel& level, EditorState& s) {
    level.Animations[kBusyAnimation].FrameEnd = static_cast<uint16_t>(10 * kBusyAnimation + 199);
    ASSERT_TRUE(AddSoundCommand(level, s, 7, 10 * kBusyAnimation + 189));  // frame 190
  });
  Open(path);
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  TimelineView* t = w->Timeline;
  ASSERT_EQ(t->Frames(), 200);
  auto* scroll = t->findChild<QScrollBar*>("TimelineScroll");
  ASSERT_TRUE(scroll);
  // At first the whole animation fits, every cue in sight.
  EXPECT_TRUE(t->Fitted());
  EXPECT_FALSE(scroll->isVisible());
  for (const TimelineMarker& m : t->Markers()) EXPECT_TRUE(t->rect().contains(t->MarkerPoint(m.Row))) << m.Row;

  // Ctrl+wheel zooms about the frame under the pointer.
  const int x40 = t->XOfFrame(40);
  for (int i = 0; i < 6; ++i) {
    QWheelEvent wheel(QPointF(x40, 60), t->mapToGlobal(QPointF(x40, 60)), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(t, &wheel);
  }
  EXPECT_FALSE(t->Fitted());
  EXPECT_NEAR(t->XOfFrame(40), x40, t->FrameSpacing());
  EXPECT_GT(t->FrameSpacing(), 7.0);
  scroll->setValue(0);
  EXPECT_TRUE(scroll->isVisible());
  EXPECT_GT(t->MarkerPoint(4).x(), t->width()) << "frame 190 lies beyond the zoomed view";

  w->ListSoundAnim->setCurrentRow(4);
  EXPECT_GT(scroll->value(), 0);
  const QPoint at = t->MarkerPoint(4);
  EXPECT_GE(at.x(), 0);
  EXPECT_LT(at.x(), t->width());
  for (int f = 1; f <= 200; ++f) ASSERT_EQ(t->FrameAtX(t->XOfFrame(f)), f);

  // Dragging while scrolled moves the cue by what the ruler shows.
  QTest::mousePress(t, Qt::LeftButton, {}, at);
  QTest::mouseMove(t, QPoint(t->XOfFrame(185), at.y()));
  QTest::mouseRelease(t, Qt::LeftButton, {}, QPoint(t->XOfFrame(185), at.y()));
  EXPECT_EQ(Rows(w->ListSoundAnim)[4], "Sound # 7 Frame: 185");

  // The edit keeps the zoom; "Fit the animation" shows the whole of it again.
  EXPECT_FALSE(t->Fitted());
  t->findChild<QToolButton*>("Fit the animation")->click();
  EXPECT_TRUE(t->Fitted());
  EXPECT_FALSE(scroll->isVisible());
  QTest::keyClick(t, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_FALSE(t->Fitted());
  QTest::keyClick(t, Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(t->Fitted());
}

// Cues at one frame, and at frames too close for their markers at this
// zoom, stand in lanes: each is drawn where no other covers it, with its
// sound number. At the window's smallest size the lanes scroll: each cue
// picked in the command list is brought into the lanes' view, and a press
// on it there picks it back.
TEST_F(EditorExtras, CrowdedFramesShowEveryCue) {
  const std::string path = EditedLevel("crowded.tr2", Game::TR2, [](TR2_Nivel& level, EditorState& s) {
    level.Animations[kBusyAnimation].FrameEnd = static_cast<uint16_t>(10 * kBusyAnimation + 208);  // 209 frames
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(AddSoundCommand(level, s, static_cast<int16_t>(5 + i % 4), 10 * kBusyAnimation + 99));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(AddSoundCommand(level, s, 5, static_cast<int16_t>(10 * kBusyAnimation + 120 + i)));
  });
  Open(path);
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  TimelineView* t = w->Timeline;
  const QSize smallest = w->size();
  for (const int taller : {800, 0}) {
    SCOPED_TRACE(taller);
    w->resize(smallest + QSize(0, taller));
    ASSERT_EQ(t->Frames(), 209);
    ASSERT_EQ(t->Markers().size(), 27u);
    EXPECT_TRUE(t->Fitted());
    EXPECT_GE(t->LaneCount(), 20);
    EXPECT_EQ(t->findChild<QScrollBar*>("TimelineLaneScroll")->isVisible(), taller == 0);
    std::vector<QPoint> points;
    for (const TimelineMarker& m : t->Markers()) {
      w->ListSoundAnim->setCurrentRow(m.Row == 0 ? 1 : 0);
      w->ListSoundAnim->setCurrentRow(m.Row);
      const QPoint c = t->MarkerPoint(m.Row);
      EXPECT_TRUE(t->MarkerShown(m.Row)) << m.Row;
      EXPECT_TRUE(t->rect().contains(c)) << m.Row;
      if (taller > 0) {
        for (const QPoint& other : points)
          EXPECT_TRUE(std::abs(c.x() - other.x()) >= 12 || std::abs(c.y() - other.y()) >= 12) << "row " << m.Row << " is covered";
        points.push_back(c);
      }
      EXPECT_EQ(m.Sound, program->Editor.SoundCommands[static_cast<size_t>(m.Row)].SoundID);
      // A press on the marker picks its cue, not one that covers it.
      w->ListSoundAnim->clearSelection();
      QTest::mouseClick(t, Qt::LeftButton, {}, c);
      EXPECT_EQ(SelectedRow(w->ListSoundAnim), m.Row);
    }
  }
}

TEST_F(EditorExtras, DoubleClickOnAMarkerPlaysItsSound) {
  std::vector<std::vector<uint8_t>>& played = RecordPlayed();
  Open(Level("double.phd", 1));
  ChooseBusyAnimation();
  w->TabControl1->setCurrentIndex(1);
  QTest::mouseDClick(w->Timeline, Qt::LeftButton, {}, w->Timeline->MarkerPoint(0));  // sound 5
  EXPECT_EQ(played.size(), 1u);
  EXPECT_EQ(w->Timeline->SelectedRow(), 0);
  EXPECT_EQ(SelectedRow(w->ListSoundAnim), 0);
  QTest::keyClick(w->Timeline, Qt::Key_Return);  // the picked cue, again
  SetWaveSink({});
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], WaveImage({1, 2, 3, 4}));
  EXPECT_TRUE(prompts.Boxes.empty());
}

TEST_F(EditorExtras, KeyboardReachesTheTimeline) {
  OpenActive("keys.tr2");
  // On the first tab, Tab walks from the moveable to its animations, their
  // cues, the cue's fields and the edits.
  w->ListMoveables->setFocus();
  std::vector<std::string> walked;
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  // (Tab into the cues picks the first, so the buttons that act on a cue are
  // reached; Add and Replace, which need a level sound, are off and skipped)
  EXPECT_EQ(walked, (std::vector<std::string>{"ListAnim", "ListSoundAnim", "Edit1", "CheckBox1", "CheckBox2", "Button6",
                                              "Button5", "Button3"}));
  // The arrow keys pick an animation, whose cues are then listed.
  w->ListAnim->setFocus();
  const int from = w->ListAnim->currentRow();
  QTest::keyClick(w->ListAnim, Qt::Key_Up);
  EXPECT_EQ(w->ListAnim->currentRow(), from - 1);
  EXPECT_EQ(w->ListSoundAnim->count(), static_cast<int>(ListCues(program->Doc.Level(), 1, from).size()));  // numbered from 1

  w->ListAnim->setFocus();
  QTest::keyClick(w->ListAnim, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(w->TabControl1->currentIndex(), 1);
  QTest::keyClick(w->ListAnim, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w->Timeline);
  EXPECT_LE(w->Timeline->geometry().bottom(), w->TimelinePage->height());
  QTest::keyClick(w->ListAnim, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w->TabControl1->currentIndex(), 0);
}

}  // namespace
