// The game folder's change reports: the Levels panel, which reads the
// folder into the program's state, reports each change here (another
// folder, a level read, a level written), and the views that show the
// folder's levels follow it.
#pragma once

#include "ui/change_signal.h"

namespace halvesk {

class FolderSignal : public ChangeSignal {
public:
  using ChangeSignal::ChangeSignal;
};

}  // namespace halvesk
