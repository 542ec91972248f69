#include "ui/moveable_picker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>

#include "ui/application.h"
#include "ui/captions.h"
#include "ui/document_signal.h"
#include "ui/program.h"
#include "ui/selection_signal.h"
#include "ui/view_context.h"

namespace halvesk {

MoveablePicker::MoveablePicker(ViewContext& context, bool editable, QWidget* parent)
    : QComboBox(parent), program_(context.program) {
  // A plain string model fills a level's hundreds of rows in one step.
  rows_ = new QStringListModel(this);
  setModel(rows_);
  if (editable) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) { RunGuarded([&] { Typed(typed); }); });
  }
  connect(this, &QComboBox::activated, this, [this] { RunGuarded([&] { Chosen(); }); });
  FollowDocument(context, this, &MoveablePicker::DocumentChanged);
  FollowSelection(context, this, &MoveablePicker::SelectionChanged);
}

// Another level: its moveables by name, from the catalogue of its game.
void MoveablePicker::DocumentChanged(const DocumentChange& change) {
  if (change.What != DocumentChange::Kind::Opened) return;
  QStringList rows;
  const TR2_Nivel& level = program_.Doc.Level();
  rows.reserve(static_cast<int>(level.Moveables.size()));
  for (uint32_t m = 0; m < level.NumMoveables && m < level.Moveables.size(); ++m)
    rows.append(MoveableText(program_, static_cast<int32_t>(m)));
  const QSignalBlocker quiet(this);
  rows_->setStringList(rows);
  setCurrentIndex(program_.Picked.Moveable() < rows.size() ? program_.Picked.Moveable() : -1);
  // What the user types next replaces the name rather than extending it.
  if (lineEdit()) lineEdit()->selectAll();
}

void MoveablePicker::SelectionChanged(Selection::Part part) {
  if (part != Selection::Part::Moveable || currentIndex() == program_.Picked.Moveable()) return;
  const QSignalBlocker quiet(this);
  setCurrentIndex(program_.Picked.Moveable() < count() ? program_.Picked.Moveable() : -1);
}

void MoveablePicker::Chosen() {
  if (currentIndex() < 0) return;
  // Input typed for the moveable before, kept by the user: the choice stays.
  if (currentIndex() != program_.Picked.Moveable() && !program_.Picked.MayLeave()) {
    const QSignalBlocker quiet(this);
    setCurrentIndex(program_.Picked.Moveable());
    return;
  }
  // Chosen again, it drops the animation picked in it.
  program_.Picked.ChooseMoveable(currentIndex());
}

// Completes typed text to the first row that begins with it (either case)
// and chooses that moveable; text that matches no row (or none at all)
// chooses none, so nothing of the one before stays listed. After Backspace
// or Delete the text is not completed again, so deleting works as the user
// expects.
void MoveablePicker::Typed(const QString& typed) {
  int row = -1;
  for (int i = 0; i < count() && row < 0 && !typed.isEmpty(); ++i)
    if (itemText(i).startsWith(typed, Qt::CaseInsensitive)) row = i;
  {
    const QSignalBlocker quiet(this);
    setCurrentIndex(row);
    if (row < 0 || lastKeyDeletes_) {
      lineEdit()->setText(typed);
    } else {
      const int full = static_cast<int>(itemText(row).size());
      lineEdit()->setSelection(full, static_cast<int>(typed.size()) - full);
    }
  }
  if (row < 0) {
    if (program_.Doc.IsOpen()) program_.Picked.ChooseMoveable(-1);
    return;
  }
  Chosen();
}

bool MoveablePicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    lastKeyDeletes_ = key == Qt::Key_Backspace || key == Qt::Key_Delete;
  }
  return QComboBox::eventFilter(watched, event);
}

void MoveablePicker::keyPressEvent(QKeyEvent* event) {
  lastKeyDeletes_ = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
  QComboBox::keyPressEvent(event);
}

}  // namespace halvesk
