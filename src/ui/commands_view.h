// The "Commands" tab: every command of the chosen animation in block
// order, of all six kinds, with its frame, condition and what it does
// (sounds and effects by name), and the fields to add one, change the
// picked one or delete it. Each edit is one step of the history. The
// page's moveable box is filled by the window (it holds a moveable picker,
// the same view as on the other tabs).
#pragma once

#include <QWidget>
#include <array>

#include "model/command_edits.h"
#include "model/selection.h"
#include "ui/view_context.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace halvesk {

class CommandsView : public QWidget {
  Q_OBJECT
public:
  explicit CommandsView(ViewContext& context);
  ~CommandsView() override;

  QGroupBox* CommandsMoveablesBox = nullptr;
  QGroupBox* CommandListBox = nullptr;
  QTreeWidget* ListCommands = nullptr;
  QGroupBox* CommandOptions = nullptr;
  QComboBox* KindField = nullptr;
  QSpinBox* CommandFrameField = nullptr;
  QComboBox* ConditionField = nullptr;
  std::array<QLabel*, 3> ValueLabels{};
  std::array<QSpinBox*, 3> ValueFields{};
  QLabel* MeaningLabel = nullptr;
  // An effect's number chosen by its name, over the first value field.
  QComboBox* EffectField = nullptr;
  QPushButton* AddCommandButton = nullptr;
  QPushButton* ChangeCommandButton = nullptr;
  QPushButton* DeleteCommandButton = nullptr;

  void AddCommandClick();
  void ChangeCommandClick();
  void DeleteCommandClick();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void ShowCommands();   // the chosen animation's rows
  void ShowPicked();     // the picked row, and its fields
  void ShowKind();       // the fields the kind in KindField has
  void ShowMeaning();    // what the typed command does
  void ShowEffect();     // the typed effect's row in EffectField, the game's effects listed
  CommandFields Typed() const;
  void Run(CommandEditKind kind);
  bool SettlePending();  // a change typed for the picked command: applied, dropped, or kept

  Program& program_;
  Prompts& prompts_;
  int listedGame_ = 0;  // the game whose effects EffectField lists
  int leaveCheck_ = -1;  // its token among the selection's leave checks
};

}  // namespace halvesk
