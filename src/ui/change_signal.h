// A change report with nothing to tell but that something changed: the
// game folder's (FolderSignal) and the sound bank's (BankSignal). Each is a
// type of its own, so a view follows the one it names.
#pragma once

#include <QObject>

namespace halvesk {

class ChangeSignal : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

signals:
  void Changed();
};

}  // namespace halvesk
