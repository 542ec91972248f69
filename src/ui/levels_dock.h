// The Levels panel and the chosen moveable across the folder's levels, in
// a panel docked beside the form; shown once a game folder is opened, and
// from View, Levels. The panel takes room beside the form rather than from
// it: the window widens by the panel's width while the screen has room, and
// gives that width back when the panel is hidden.
#pragma once

#include <QDockWidget>

class QAction;
class QMainWindow;

namespace halvesk {

class GameComparisonView;
class LevelsPanel;
struct ViewContext;

class LevelsDockWidget : public QDockWidget {
  Q_OBJECT
public:
  // Docked in window, its shown state kept in step with toggle (View, Levels).
  LevelsDockWidget(ViewContext& context, QMainWindow& window, QAction& toggle);

  void ShowPanel(bool shown);

  LevelsPanel* Levels = nullptr;
  GameComparisonView* Comparison = nullptr;

private:
  QMainWindow& window_;
  QAction& toggle_;
  int widened_ = 0;  // what showing the panel added to the window's width
};

}  // namespace halvesk
