/*
 * Keeps the list and the program's selection in step, both ways. A change of moveable refills the
 * rows, a change of animation moves the highlight, and a row the user picks goes back through
 * Picked to ChooseAnimation. The selection holds an animation's index in the whole level while the
 * list holds rows within one moveable, so both directions convert by the moveable's first
 * animation. Code that changes the list itself blocks its signals first.
 */
#include "ui/animation_list.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include "anim/sound_commands.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/list_rows.h"
#include "ui/program.h"
#include "ui/selection_signal.h"
#include "ui/view_context.h"

namespace halvesk {

AnimationList::AnimationList(ViewContext& context, QWidget* parent)
    : QGroupBox("Animations:", parent), program_(context.program) {
  // As wide as the list under it, which the layout keeps wide enough for a
  // three-digit count.
  Label2 = Place(context.layout, new QLabel("Frames in Animation:", this), "Label2", 8, 16, 137, 13);
  ListAnim = Place(context.layout, new QListWidget(this), "ListAnim", 8, 32, 137, 161);
  MakePickList(ListAnim, "Animations:");
  connect(ListAnim, &QListWidget::itemSelectionChanged, this, [this] { RunGuarded([&] { Picked(); }); });
  FollowSelection(context, this, &AnimationList::SelectionChanged);
}

void AnimationList::SelectionChanged(Selection::Part part) {
  if (part == Selection::Part::Moveable) ShowAnimationsOfMoveable();
  if (part == Selection::Part::Animation) ShowChosen();
}

// The chosen moveable's animations, none picked; "No Animation" when it has
// none (or none is chosen).
void AnimationList::ShowAnimationsOfMoveable() {
  const int32_t count = program_.Doc.IsOpen() ? AnimationCountOf(program_.Doc.Level(), program_.Picked.Moveable()) : 0;
  // Without the blocker, clearing a list with a picked row would call Picked, which would choose
  // -1 in the middle of the refill.
  const QSignalBlocker quiet(ListAnim);
  ListAnim->clear();
  if (count <= 0) {
    ListAnim->addItem("No Animation");
    // The disabled state also marks the one row as no animation: ShowChosen and Picked both test
    // it before they turn a row into an index.
    ListAnim->setEnabled(false);
  } else {
    ListAnim->setEnabled(true);
    QStringList rows;
    rows.reserve(count);
    for (int32_t i = 1; i <= count; ++i) rows.append(Q(Format("Animation #%d", i)));
    ListAnim->addItems(rows);
  }
  Label2->setText("Frames in Animation:");
}

// The chosen animation picked and in view, with its frame count.
void AnimationList::ShowChosen() {
  const int32_t a = program_.Picked.Animation(), m = program_.Picked.Moveable();
  const TR2_Nivel& level = program_.Doc.Level();
  const QSignalBlocker quiet(ListAnim);
  if (a < 0 || m < 0 || static_cast<size_t>(m) >= level.Moveables.size() || !ListAnim->isEnabled()) {
    ListAnim->setCurrentRow(-1, QItemSelectionModel::Clear);
    Label2->setText("Frames in Animation:");
    return;
  }
  // With a first animation of 40, chosen animation 42 is row 2, titled "Animation #3".
  const int row = a - static_cast<int32_t>(level.Moveables[static_cast<size_t>(m)].Animation);
  // A row the user has just picked is already current, so the list isn't scrolled under the mouse.
  if (row != SelectedRow(ListAnim)) {
    ListAnim->setCurrentRow(row);
    ListAnim->scrollToItem(ListAnim->currentItem());
  }
  Label2->setText(Q(Format("Num Frames in Animation: %d", program_.Editor.FramesInAnimation)));
}

void AnimationList::Picked() {
  const int row = SelectedRow(ListAnim);
  const int32_t m = program_.Picked.Moveable();
  const TR2_Nivel& level = program_.Doc.Level();
  if (row < 0 || m < 0 || static_cast<size_t>(m) >= level.Moveables.size() || !ListAnim->isEnabled()) {
    program_.Picked.ChooseAnimation(-1);
    return;
  }
  // The reverse of ShowChosen: row 2 with a first animation of 40 chooses 42.
  const int32_t chosen = row + static_cast<int32_t>(level.Moveables[static_cast<size_t>(m)].Animation);
  // Input typed for the animation before, kept by the user: the choice stays.
  if (chosen != program_.Picked.Animation() && !program_.Picked.MayLeave()) {
    const QSignalBlocker quiet(ListAnim);
    const int32_t shown = program_.Picked.Animation() - static_cast<int32_t>(level.Moveables[static_cast<size_t>(m)].Animation);
    // Puts the highlight back on the animation that is still chosen, or on none. The signals are
    // blocked so that this doesn't count as another pick and ask MayLeave again.
    ListAnim->setCurrentRow(program_.Picked.Animation() >= 0 ? shown : -1);
    return;
  }
  program_.Picked.ChooseAnimation(chosen);
}

}  // namespace halvesk
