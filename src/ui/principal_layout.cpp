// The main window's form: its controls placed at 96 DPI and scaled to the
// platform's font (form_layout), the share of the room each takes as the
// window grows, and the window kept on its screen.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "ui/principal.h"
#include "ui/commands_view.h"
#include "ui/timeline.h"
#include "ui/uses_problems_view.h"

namespace halvesk {
namespace {

// The window's client area at 96 DPI with an 8-point font.
constexpr int kClientWidth = 574;
constexpr int kClientHeight = 314;

}  // namespace

// The layout above is the window at 96 DPI with an 8-point font; the form
// grows by the factor the platform's font needs.
void PrincipalFrm::ScaleLayout() {
  const QFont& font = this->font();
  // The frame count label widens with its text; keep a three-digit count
  // inside its group.
  layout_.Need(QFontMetrics(font).horizontalAdvance("Num Frames in Animation: 999") + 16, 153);
  // Children of the tab strip are placed on its page, which starts below
  // the strip's tabs.
  const int frame = TabControl1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  layout_.Apply(layout_.FitFactor(font, *style(), logicalDpiY()), QPoint(frame, TabControl1->tabBar()->sizeHint().height() + frame));
  GroupBox2->raise();
  GroupBox5->raise();
  // The first size is the layout's; the window may grow from there, and the
  // form grows with it. The form is never smaller than the layout.
  formSize_ = QSize(layout_.Px(kClientWidth), layout_.Px(kClientHeight));
  client_->setMinimumSize(formSize_);
  baseSize_ = QSize(formSize_.width(), formSize_.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  setMinimumSize(baseSize_);
  resize(baseSize_);
}

// The window lies inside the room it is given (the screen's available
// area): a size restored from a larger screen, or a layout scaled past the
// screen, is cut to fit, the form then scrolling, and the window is moved
// so that its title bar and menus can be reached.
void PrincipalFrm::FitToScreen(const QRect& room) {
  if (room.isEmpty()) return;
  // The frame the window manager adds, once the window has one.
  const QRect inner = geometry(), outer = frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  const QSize most = room.size().shrunkBy(frame).expandedTo(QSize(1, 1));
  setMinimumSize(baseSize_.boundedTo(most));
  if (isMaximized() || isFullScreen()) return;
  QRect g(inner.topLeft(), inner.size().boundedTo(most));
  g.moveLeft(std::clamp(g.left(), room.left() + frame.left(), room.right() + 1 - frame.right() - g.width()));
  g.moveTop(std::clamp(g.top(), room.top() + frame.top(), room.bottom() + 1 - frame.bottom() - g.height()));
  setGeometry(g);
}

// What a control takes of the room the window gains over its first size,
// as shares of the extra width (dx) and height (dy): the three columns
// (moveables and animations, commands, level sounds) each widen by a third,
// the lists and the timeline lengthen, and what lies below a list moves
// down with its end. Buttons and fields keep their size.
void PrincipalFrm::SetGrowth() {
  constexpr double third = 1.0 / 3, sixth = 1.0 / 6;
  const std::pair<QWidget*, Growth> table[] = {
      {TabControl1, {0, 0, 1, 1}},
      {GroupBox1, {0, 0, third, 0}},
      {ListMoveables, {0, 0, third, 0}},
      {GroupBox3, {third, 0, third, 1}},
      {ListSoundAnim, {0, 0, third, 1}},
      {GroupBox4, {0, 1, 0, 0}},
      {Edit1, {0, 1, 0, 0}},
      {Button5, {sixth, 1, 0, 0}},
      {Button1, {2 * third, 0, 0, 0}},
      {Button2, {2 * third, 0, 0, 0}},
      {Button3, {2 * third, 0, 0, 0}},
      {GroupBox2, {0, 0, third, 1}},
      {ListAnim, {0, 0, third, 1}},
      {GroupBox5, {2 * third, 0, third, 1}},
      {ListBox1, {0, 0, third, 1}},
      {SoundIdLabel, {0, 1, 0, 0}},
      {SoundIdField, {0, 1, 0, 0}},
      {Button4, {sixth, 1, 0, 0}},
      {SoundInfo, {2 * third, 1, third, 0}},
      {TimelineMoveablesBox, {0, 0, third, 0}},
      {TimelineMoveables, {0, 0, third, 0}},
      // The timeline takes the page's width beside the animation list; the
      // uses and the problems, level-wide, take the whole page, one above
      // the other.
      {Timeline, {third, 0, 2 * third, 1}},
      {CommandsPage->CommandsMoveablesBox, {0, 0, third, 0}},
      {CommandsMoveables, {0, 0, third, 0}},
      {CommandsPage->CommandListBox, {third, 0, 2 * third, 1}},
      {CommandsPage->ListCommands, {0, 0, 2 * third, 1}},
      {CommandsPage->CommandOptions, {third, 1, 0, 0}},
      {Review->UsesBox, {0, 0, 1, 0.5}},
      {Review->FindSound, {0, 0, third, 0}},
      {Review->FindEffectLabel, {third, 0, 0, 0}},
      {Review->FindEffect, {third, 0, third, 0}},
      {Review->ListUses, {0, 0, 1, 0.5}},
      {Review->ProblemsBox, {0, 0.5, 1, 0.5}},
      {Review->ListProblems, {0, 0, 1, 0.5}},
  };
  for (const auto& [widget, growth] : table) layout_.SetGrowth(widget, growth);
}

// Once shown, the window manager's frame is known: the window is fitted
// again with it, so that the title bar too lies on the screen.
void PrincipalFrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fittedShown_) return;
  fittedShown_ = true;
  QTimer::singleShot(0, this, [this] {
    if (QScreen* screen = this->screen()) FitToScreen(screen->availableGeometry());
  });
}

void PrincipalFrm::GrowForm() {
  layout_.Grow(std::max(0, client_->width() - formSize_.width()), std::max(0, client_->height() - formSize_.height()));
}

}  // namespace halvesk
