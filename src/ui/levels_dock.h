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

class DocumentSignal;
class FolderSignal;
class GameComparisonView;
class LevelsPanel;
class SelectionSignal;
struct Program;
class Prompts;

class LevelsDockWidget : public QDockWidget {
  Q_OBJECT
public:
  // Docked in window, its shown state kept in step with toggle (View, Levels).
  LevelsDockWidget(Program& program, Prompts& prompts, DocumentSignal& doc, SelectionSignal& selection, QMainWindow& window,
                   QAction& toggle);

  void ShowPanel(bool shown);

  LevelsPanel* Levels = nullptr;
  GameComparisonView* Comparison = nullptr;

private:
  QMainWindow& window_;
  QAction& toggle_;
  FolderSignal* folderSignal_ = nullptr;
  int widened_ = 0;  // what showing the panel added to the window's width
};

}  // namespace halvesk
