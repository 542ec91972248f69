// The chosen moveable across the game: for each level of the open game
// folder, whether the moveable (found by its object ID) is there, its
// animation count, and whether the chosen animation's cues are the same as
// in the open level or how they differ. Levels that cannot take the open
// level's cues as they are (another animation count, another frame count,
// a damaged block) are marked. "Apply to Levels..." carries the cues to
// the folder's levels through its dialog, all of them written or none.
#pragma once

#include <QWidget>
#include <vector>

#include "anim/cue_compare.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace halvesk {

class DocumentSignal;
class FolderSignal;
class Prompts;
class SelectionSignal;
struct DocumentChange;
struct Program;

class GameComparisonView : public QWidget {
  Q_OBJECT
public:
  GameComparisonView(Program& program, Prompts& prompts, DocumentSignal& doc, SelectionSignal& selection, FolderSignal& folder,
                     QWidget* parent = nullptr);

  // The controls, by caption.
  QLabel* CompareLabel = nullptr;
  QTreeWidget* ListComparison = nullptr;
  QPushButton* ApplyToLevels = nullptr;

  void ApplyToLevelsClick();

private:
  void Refresh();

  Program& program_;
  Prompts& prompts_;
  FolderSignal& folder_;
};

}  // namespace halvesk
