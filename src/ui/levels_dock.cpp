/*
 * Stacks the levels list above the comparison in one dock, and keeps the dock, the toggle action
 * and the window's width in step. A toggle goes to ShowPanel, which widens the window on showing;
 * a hide reaches the visibilityChanged handler, which gives the width back. Both write the state
 * to the action with its signals blocked, or toggled would call ShowPanel again.
 */
#include "ui/levels_dock.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <algorithm>

#include "ui/application.h"
#include "ui/folder_signal.h"
#include "ui/game_comparison_view.h"
#include "ui/levels_panel.h"
#include "ui/program.h"
#include "ui/view_context.h"

namespace halvesk {
namespace {
constexpr int kPanelWidth = 440;
}  // namespace

LevelsDockWidget::LevelsDockWidget(ViewContext& c, QMainWindow& window, QAction& toggle)
    : QDockWidget("Levels", &window), window_(window), toggle_(toggle) {
  setObjectName("LevelsDock");
  auto* split = new QSplitter(Qt::Vertical, this);
  Levels = new LevelsPanel(c.program, c.doc, c.folder, split);
  Comparison = new GameComparisonView(c.program, c.prompts, c.doc, c.picked, c.folder, split);
  c.actions.Follow(Comparison->ApplyToLevels, CanApplyToLevels);
  split->addWidget(Levels);
  split->addWidget(Comparison);
  setWidget(split);
  window.addDockWidget(Qt::RightDockWidgetArea, this);
  hide();
  connect(&toggle, &QAction::toggled, this, [this](bool shown) { RunGuarded([&] { ShowPanel(shown); }); });
  // Hidden by its own close button, or from View: the width it added goes.
  connect(this, &QDockWidget::visibilityChanged, &toggle, [this](bool shown) {
    // Minimising or hiding the window can hide the dock with it; the panel was not closed then, so
    // its width and the tick stay.
    if (window_.isMinimized() || !window_.isVisible()) return;
    if (!shown && widened_ > 0 && !window_.isMaximized() && !window_.isFullScreen())
      window_.resize(window_.width() - widened_, window_.height());
    if (!shown) widened_ = 0;
    const QSignalBlocker quiet(toggle_);
    toggle_.setChecked(shown);
  });
}

void LevelsDockWidget::ShowPanel(bool shown) {
  if (shown == isVisible()) return;
  const bool sized = !window_.isMaximized() && !window_.isFullScreen();
  if (shown) {
    show();
    if (sized) {
      const int before = window_.width();
      const QRect room = window_.screen() ? window_.screen()->availableGeometry() : QRect();
      const int wanted = window_.width() + std::max(sizeHint().width(), kPanelWidth);
      // With a size hint under 440, a window 800 wide wants 1240; if the screen has 1100 and the
      // frame takes 16, it gets 1084 and widened_ becomes 284.
      window_.resize(room.isEmpty() ? wanted : std::min(wanted, room.width() - (window_.frameGeometry().width() - window_.width())),
                     window_.height());
      widened_ = window_.width() - before;
    }
    window_.resizeDocks({this}, {kPanelWidth}, Qt::Horizontal);
  } else {
    // No resize here: hiding sets off the visibilityChanged handler, which takes the width back.
    hide();
  }
  const QSignalBlocker quiet(toggle_);
  toggle_.setChecked(shown);
}

}  // namespace halvesk
