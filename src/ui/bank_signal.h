// The sound bank's change reports as a Qt signal: File, Open SFX... opens
// a TR2 or TR3 bank in the bank document, and the views that show what the
// bank holds (samples' lengths and waveforms) follow it.
#pragma once

#include "model/bank_document.h"
#include "ui/change_signal.h"

namespace halvesk {

class BankSignal : public ChangeSignal {
public:
  BankSignal(BankDocument& bank, QObject* parent = nullptr) : ChangeSignal(parent), bank_(bank) {
    token_ = bank_.Subscribe([this] { emit Changed(); });
  }
  ~BankSignal() override { bank_.Unsubscribe(token_); }

private:
  BankDocument& bank_;
  int token_ = -1;
};

}  // namespace halvesk
