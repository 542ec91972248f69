// The sound bank's change reports: File, Open SFX... reports here when a
// TR2 or TR3 bank is opened, and the views that show what the bank holds
// (samples' lengths and waveforms) follow it.
#pragma once

#include "ui/change_signal.h"

namespace halvesk {

class BankSignal : public ChangeSignal {
public:
  using ChangeSignal::ChangeSignal;
};

}  // namespace halvesk
