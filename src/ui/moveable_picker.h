// A drop-down of the open level's moveables by name, over the selection:
// it shows the chosen moveable, and a row chosen or typed in it (the first
// row that begins with the text, either case) chooses that moveable. The
// window has two, one on each tab that shows a moveable's animations.
#pragma once

#include <QComboBox>

#include "model/selection.h"
#include "ui/view_context.h"

class QStringListModel;

namespace halvesk {

class MoveablePicker : public QComboBox {
  Q_OBJECT
public:
  // editable: typing a name chooses the first moveable it begins.
  MoveablePicker(ViewContext& context, bool editable, QWidget* parent = nullptr);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The keys typed into the combo box itself, which hands them to its field
  // directly (past the field's event filter).
  void keyPressEvent(QKeyEvent* event) override;

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void Typed(const QString& typed);
  void Chosen();

  Program& program_;
  QStringListModel* rows_ = nullptr;
  bool lastKeyDeletes_ = false;  // the field's last key was Backspace or Delete
};

}  // namespace halvesk
