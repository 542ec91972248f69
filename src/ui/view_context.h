// What every view of the main window is built from: the program's state
// (the workspace's documents and the selection among it), the prompts that
// ask and tell, the change signals it listens to (the document's, the
// selection's, the sound bank's and the game folder's), the form layout
// that places its controls at their 96-DPI coordinates, and the action
// handler its controls register with.
#pragma once

#include "ui/application.h"
#include "ui/bank_signal.h"
#include "ui/action_handler.h"
#include "ui/document_signal.h"
#include "ui/folder_signal.h"
#include "ui/form_layout.h"
#include "ui/selection_signal.h"

namespace halvesk {

class Prompts;
struct Program;

struct ViewContext {
  Program& program;
  Prompts& prompts;
  DocumentSignal& doc;
  SelectionSignal& picked;
  FormLayout& layout;
  BankSignal& bank;
  FolderSignal& folder;
  // Holds whether each action and button can be used now (action_handler).
  ActionHandler& actions;
};

// Names widget (its object name, which the tests and accessibility tools
// find it by) and places it on the form.
template <class W>
W* Place(FormLayout& layout, W* widget, const char* name, int x, int y, int w, int h, bool inTabPage = false) {
  widget->setObjectName(name);
  layout.Place(widget, x, y, w, h, inTabPage);
  return widget;
}

// Has view follow the document's reports, and the selection's: each runs
// guarded, so an error is shown and the window goes on.
template <class V>
void FollowDocument(ViewContext& context, V* view, void (V::*changed)(const DocumentChange&)) {
  QObject::connect(&context.doc, &DocumentSignal::Changed, view,
                   [view, changed](const DocumentChange& change) { RunGuarded([&] { (view->*changed)(change); }); });
}
template <class V>
void FollowSelection(ViewContext& context, V* view, void (V::*changed)(Selection::Part)) {
  QObject::connect(&context.picked, &SelectionSignal::Changed, view,
                   [view, changed](Selection::Part part) { RunGuarded([&] { (view->*changed)(part); }); });
}

template <class V>
void FollowBank(ViewContext& context, V* view, void (V::*changed)()) {
  QObject::connect(&context.bank, &BankSignal::Changed, view, [view, changed] { RunGuarded([&] { (view->*changed)(); }); });
}

}  // namespace halvesk
