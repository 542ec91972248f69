// What every view of the main window is built from: the program's state
// (the document and the selection among it), the prompts that ask and
// tell, the two change signals it listens to, and the form layout that
// places its controls at their 96-DPI coordinates.
#pragma once

#include "ui/form_layout.h"

namespace halvesk {

class DocumentSignal;
class SelectionSignal;
class Prompts;
struct Program;

struct ViewContext {
  Program& program;
  Prompts& prompts;
  DocumentSignal& doc;
  SelectionSignal& picked;
  FormLayout& layout;
};

// Names widget (its object name, which the tests and accessibility tools
// find it by) and places it on the form.
template <class W>
W* Place(FormLayout& layout, W* widget, const char* name, int x, int y, int w, int h, bool inTabPage = false) {
  widget->setObjectName(name);
  layout.Place(widget, x, y, w, h, inTabPage);
  return widget;
}

}  // namespace halvesk
