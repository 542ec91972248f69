// Small habits the window's lists share: the picked row, rows replaced in
// place, a list reached from the keyboard picking a row as a click
// would, and the tables of rows under headings.
#pragma once

#include <QStringList>

class QListWidget;
class QTreeWidget;
class QWidget;

namespace halvesk {

// The row that is selected in list, or -1.
int SelectedRow(const QListWidget* list);
// Replaces a list's rows, reusing the rows it has (a level's few hundred
// sounds are listed again on every open); nothing is left selected.
void SetRows(QListWidget* list, const QStringList& rows);
// A list of rows to pick one of, named caption for accessibility tools:
// one row at a time, rows of one height, and picking on keyboard focus.
void MakePickList(QListWidget* list, const char* caption);
// A list reached with Tab, Shift+Tab or its shortcut while nothing in it
// is picked picks its current row, or its first: the first Down then goes
// to row 2 with row 1 already worked on.
void PickRowOnKeyboardFocus(QListWidget* list);
// A table of rows under column headings (a flat tree), one row picked at a
// time, its last column taking the room left; named and captioned for
// accessibility tools.
QTreeWidget* NewTable(QWidget* parent, const QStringList& columns, const char* name, const char* caption);

}  // namespace halvesk
