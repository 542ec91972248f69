// The game folder's change reports: the Levels panel, which reads the
// folder into the program's state, reports each change here, and the views
// that show the folder's levels follow it.
#pragma once

#include <QObject>

namespace halvesk {

class FolderSignal : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

signals:
  // The folder's levels changed: another folder, a level read, a level
  // written.
  void Changed();
};

}  // namespace halvesk
