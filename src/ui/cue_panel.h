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

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvesk {

class Prompts;
struct DocumentChange;
struct Program;
struct ViewContext;

class CuePanel : public QGroupBox {
  Q_OBJECT
public:
  // The group lies on page, and so do the three edit buttons beside it.
  CuePanel(ViewContext& context, QWidget* page);

  QListWidget* ListSoundAnim = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QPushButton* Button6 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;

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
  void UpdateButtons();
  Condition ConditionFromBoxes() const;
  std::optional<int> FrameFromField();
  bool DamagedRowPicked();

  Program& program_;
  Prompts& prompts_;
  int shownCue_ = -1;  // the cue row the fields show; -1 when they hold what was typed
};

}  // namespace halvesk
