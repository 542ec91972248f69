// The game folder's change reports as a Qt signal: another folder, levels
// read or read again, the scan's end, the backup set. The views that show
// the folder's levels follow it.
#pragma once

#include "model/folder_document.h"
#include "ui/change_signal.h"

namespace halvesk {

class FolderSignal : public ChangeSignal {
public:
  FolderSignal(FolderDocument& folder, QObject* parent = nullptr) : ChangeSignal(parent), folder_(folder) {
    token_ = folder_.Subscribe([this](FolderChange) { emit Changed(); });
  }
  ~FolderSignal() override { folder_.Unsubscribe(token_); }

private:
  FolderDocument& folder_;
  int token_ = -1;
};

}  // namespace halvesk
