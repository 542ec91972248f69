// How work over several files (a folder's levels, a carry to them) tells
// how far it is: called with the files done and their number. Returning
// false asks the work to stop, which it does at its next file by raising
// Cancelled, with nothing changed.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/errors.h"

namespace halvesk {

using Progress = std::function<bool(std::size_t done, std::size_t total)>;

class Cancelled : public Exception {
public:
  Cancelled() : Exception("cancelled: no level was changed") {}
};

// Tells progress (when there is one) and raises Cancelled when it asks to stop.
inline void TellProgress(const Progress& progress, std::size_t done, std::size_t total) {
  if (progress && !progress(done, total)) throw Cancelled();
}

}  // namespace halvesk
