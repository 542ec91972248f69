// The level document's change reports as one Qt signal: the window's views
// connect to it and refresh themselves from the document.
#pragma once

#include <QObject>

#include "model/level_document.h"

namespace halvesk {

class DocumentSignal : public QObject {
  Q_OBJECT
public:
  DocumentSignal(LevelDocument& doc, QObject* parent = nullptr) : QObject(parent), doc_(doc) {
    token_ = doc_.Subscribe([this](const DocumentChange& change) { emit Changed(change); });
  }
  ~DocumentSignal() override { doc_.Unsubscribe(token_); }

signals:
  void Changed(const halvesk::DocumentChange& change);

private:
  LevelDocument& doc_;
  int token_ = -1;
};

}  // namespace halvesk
