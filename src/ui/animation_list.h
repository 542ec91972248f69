// "Animations:": the chosen moveable's animations, "Animation #1" on, with
// the chosen one's frame count above them. A row picked chooses that
// animation; the list follows the selection and reads only the core.
#pragma once

#include <QGroupBox>

#include "model/selection.h"
#include "ui/view_context.h"

class QLabel;
class QListWidget;

namespace halvesk {

class AnimationList : public QGroupBox {
  Q_OBJECT
public:
  AnimationList(ViewContext& context, QWidget* parent = nullptr);

  QLabel* Label2 = nullptr;     // "Frames in Animation:", then the count
  QListWidget* ListAnim = nullptr;

private:
  void SelectionChanged(Selection::Part part);
  void ShowAnimationsOfMoveable();
  void ShowChosen();
  void Picked();

  Program& program_;
};

}  // namespace halvesk
