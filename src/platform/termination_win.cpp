#include "platform/termination.h"

namespace halvesk {

// The window closes through its own menu and the system's close message.
int WatchTerminationRequests() { return -1; }
void TakeTerminationRequest() {}

}  // namespace halvesk
