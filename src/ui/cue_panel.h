// The chosen animation's play-sound commands and what edits them: the
// command list ("AnimCommand Sound List:"), the picked cue's frame and
// condition ("AnimCommand Options:", with Update Changes), its Play Sound,
// and "<< Add", "<<Replace" and "<<Delete" beside the group. The rows are
// the editor's collected commands; a row picked chooses that cue; each
// edit goes through the document, and each button is enabled only when it
// can act and says what it needs when it cannot.
#pragma once

#include <QGroupBox>
#include <optional>

#include "anim/cue_list.h"
#include "model/selection.h"
#include "ui/view_context.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvesk {

// The panel's controls by their given names; the window takes them as its
// own.
struct CuePanelControls {
  QListWidget* ListSoundAnim = nullptr;  // the commands
  QGroupBox* GroupBox4 = nullptr;        // "AnimCommand Options:"
  QLabel* Label1 = nullptr;              // "Frame:"
  QLineEdit* Edit1 = nullptr;            // the frame, beside it
  QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;                    // Land, Water
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;  // Add, Replace, Delete
  QPushButton *Button5 = nullptr, *Button6 = nullptr;                      // Play Sound, Update Changes
};

class CuePanel : public QGroupBox, public CuePanelControls {
  Q_OBJECT
public:
  // The group lies on page, and so do the three edit buttons beside it.
  CuePanel(ViewContext& context, QWidget* page);
  ~CuePanel() override;

  // The handlers, named after their controls.
  void ListSoundAnimClick();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button6Click();
  void Button5Click();
  void CheckBox1Click();
  void CheckBox2Click();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void ShowCommands();
  void ShowPickedRow();
  void ShowCueFields(int row);
  void ClearFields();
  Condition ConditionFromBoxes() const;
  std::optional<int> FrameFromField();
  bool DamagedRowPicked();
  bool SettlePendingFrame();

  Program& program_;
  Prompts& prompts_;
  int shownCue_ = -1;  // the cue row the fields show; -1 when they hold what was typed
  int leaveCheck_ = -1;  // its token among the selection's leave checks
};

}  // namespace halvesk
