// The selection's change reports as one Qt signal, as DocumentSignal does
// for the document: the window's views connect to it and follow the part
// that changed.
#pragma once

#include <QObject>

#include "model/selection.h"

namespace halvesk {

class SelectionSignal : public QObject {
  Q_OBJECT
public:
  SelectionSignal(Selection& selection, QObject* parent = nullptr) : QObject(parent), selection_(selection) {
    token_ = selection_.Subscribe([this](Selection::Part part) { emit Changed(part); });
  }
  ~SelectionSignal() override { selection_.Unsubscribe(token_); }

signals:
  void Changed(halvesk::Selection::Part part);

private:
  Selection& selection_;
  int token_ = -1;
};

}  // namespace halvesk
