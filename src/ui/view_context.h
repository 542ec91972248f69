// What every view of the main window is built from: the program's state
// (the document and the selection among it), the prompts that ask and
// tell, the change signals it listens to (the document's, the selection's
// and the sound bank's), and the form layout that places its controls at
// their 96-DPI coordinates.
#pragma once

#include "ui/application.h"
#include "ui/bank_signal.h"
#include "ui/document_signal.h"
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
