// Requests to end the program that arrive from outside it (SIGTERM, SIGINT,
// SIGHUP on POSIX), for the window, which puts unsaved work in its recovery
// file before it ends.
#pragma once

namespace halvesk {

// A descriptor that becomes readable when such a request arrives, for the
// window's event loop; -1 where the system has none. TakeTerminationRequest
// empties it.
int WatchTerminationRequests();
void TakeTerminationRequest();

}  // namespace halvesk
