// The Bank tab: every sample of the game's sound bank (MAIN.SFX) open
// beside the level, with its number, size, length and format, the sounds
// of the open level that play it, and, with a game folder open, the levels
// that do (a sample none of them plays is marked unused). Any sample plays,
// and any can be replaced by a WAV file for the whole game, with the
// bank's own Undo and Redo.
#pragma once

#include <QWidget>

#include "ui/view_context.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace halvesk {

class BankView : public QWidget {
  Q_OBJECT
public:
  explicit BankView(ViewContext& context, QWidget* parent = nullptr);

  // The controls, by caption.
  QLabel* BankLine = nullptr;
  QTreeWidget* ListSamples = nullptr;
  QPushButton* PlaySampleButton = nullptr;
  QPushButton* ReplaceSampleButton = nullptr;
  QPushButton* UndoBankButton = nullptr;
  QPushButton* RedoBankButton = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Changed();
  void FillRows();
  void PlaySampleClick();
  void ReplaceSampleClick();
  // The bank's Undo and Redo name the step they would take.
  void NameHistorySteps();

  Program& program_;
  Prompts& prompts_;
  bool stale_ = true;  // the rows wait until the tab is shown
};

}  // namespace halvesk
