/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes on a pipe whose read end the event loop waits on.
 */
#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace halvesk {

// A signal handler may only write to a pipe: the event loop reads it.
namespace {
int g_terminationPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
  // write can change errno under the interrupted code.
  const int saved = errno;
  const char byte = 1;
  (void)!::write(g_terminationPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

int WatchTerminationRequests() {
  if (g_terminationPipe[0] >= 0) return g_terminationPipe[0];
  // Non-blocking, so a full pipe cannot hang the handler and the draining read loop ends once the
  // pipe is empty.
  if (::pipe2(g_terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
  return g_terminationPipe[0];
}

void TakeTerminationRequest() {
  char buf[64];
  if (g_terminationPipe[0] >= 0)
    while (::read(g_terminationPipe[0], buf, sizeof buf) > 0) {
    }
}

}  // namespace halvesk
