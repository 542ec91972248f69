// Apply to Levels: before anything is written, what carrying the open
// level's cues (of the chosen animation, or of every animation of the
// moveable) would change in each level of the game folder, with the
// levels that cannot take them refused and those whose sounds would be
// undefined left out unless the user agrees. It also puts back the levels
// an earlier apply wrote, until the window closes.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "model/game_carry.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace halvesk {

struct Program;

class ApplyLevelsDialog : public QDialog {
  Q_OBJECT
public:
  // The plans of carrying moveable's cues of the open level (of its
  // animation `animation`, from 1) to the folder's other levels of the
  // game, read into targets (ReadCarryTargets); planned again for every
  // animation when the user asks.
  ApplyLevelsDialog(const Program& program, uint32_t moveable, int32_t animation, std::vector<CarryTarget> targets,
                    QWidget* parent = nullptr);

  // The controls, by caption.
  QLabel* Heading = nullptr;
  QRadioButton* ThisAnimation = nullptr;
  QRadioButton* EveryAnimation = nullptr;
  QTreeWidget* ListChanges = nullptr;
  QCheckBox* BringSoundsBox = nullptr;
  QCheckBox* AllowUndefinedBox = nullptr;
  QPushButton* ApplyButton = nullptr;
  QPushButton* RestoreButton = nullptr;

  // What the user chose, once accepted: the levels checked, with their
  // plans; whether undefined sounds may be carried; or to put the levels
  // of the last apply back.
  std::vector<CarryTarget> Chosen() const;
  bool AllowUndefined() const;
  bool BringSounds() const;
  bool RestoreChosen() const { return restore_; }

private:
  void Plan();
  void ShowPlans();

  const Program& program_;
  uint32_t moveable_;
  int32_t animation_;
  std::vector<CarryTarget> targets_;
  bool restore_ = false;
};

}  // namespace halvesk
