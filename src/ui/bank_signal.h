// The sound bank's change reports: File, Open SFX... reports here when a
// TR2 or TR3 bank is opened, and the views that show what the bank holds
// (samples' lengths and waveforms) follow it.
#pragma once

#include <QObject>

namespace halvesk {

class BankSignal : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

signals:
  // Another bank is open: the samples of TR2 and TR3 sounds read from it.
  void Changed();
};

}  // namespace halvesk
