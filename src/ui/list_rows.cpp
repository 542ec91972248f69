/*
 * Sets up and refills the window's lists and tables. MakePickList gives a list its single
 * selection and the focus filter, SelectedRow reads what is picked, and SetRows changes the rows
 * and leaves none picked, which is the state the filter acts on at the next keyboard focus.
 */
#include "ui/list_rows.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

namespace halvesk {

QTreeWidget* NewTable(QWidget* parent, const QStringList& columns, const char* name, const char* caption) {
  auto* table = new QTreeWidget(parent);
  table->setObjectName(name);
  table->setAccessibleName(caption);
  table->setColumnCount(static_cast<int>(columns.size()));
  table->setHeaderLabels(columns);
  table->setRootIsDecorated(false);
  table->setUniformRowHeights(true);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->header()->setStretchLastSection(true);
  return table;
}

int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Five rows replaced by three lose the last two; three replaced by five keep three and gain
// rows.mid(3). Reused items keep their tooltips and other data, so a caller that sets those must
// set them on every row.
void SetRows(QListWidget* list, const QStringList& rows) {
  list->clearSelection();
  while (list->count() > rows.size()) delete list->takeItem(list->count() - 1);
  const int common = list->count();
  for (int i = 0; i < common; ++i)
    if (list->item(i)->text() != rows[i]) list->item(i)->setText(rows[i]);
  if (rows.size() > common) list->addItems(rows.mid(common));
  list->setCurrentRow(-1, QItemSelectionModel::Clear);
}

namespace {
class PickOnFocus : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    auto* list = qobject_cast<QListWidget*>(watched);
    // A mouse click is left out because it picks its own row.
    if (list && list->count() > 0 && SelectedRow(list) < 0 &&
        (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
      list->setCurrentRow(list->currentRow() >= 0 ? list->currentRow() : 0);
    // False lets the list handle the focus event as well.
    return false;
  }
};
}  // namespace

// The list owns the filter, which is deleted with it.
void PickRowOnKeyboardFocus(QListWidget* list) { list->installEventFilter(new PickOnFocus(list)); }

void MakePickList(QListWidget* list, const char* caption) {
  list->setAccessibleName(caption);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  PickRowOnKeyboardFocus(list);
}

}  // namespace halvesk
