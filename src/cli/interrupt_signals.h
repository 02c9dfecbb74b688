#pragma once

#include <cstdint>

namespace telvano {

// SIGINT, SIGTERM and SIGHUP for the command line: the handler only sets a flag and
// writes a byte into a pipe, so the main loop wakes from poll() and ends the
// running command in order (complete blocks kept, Note Off sent, port
// released). SIGPIPE is ignored: a closed standard output is a failed write.
// On Windows the console's control handler does the same for Ctrl-C (as
// SIGINT), Ctrl-Break (SIGTERM) and the console's window closed, a log-off
// or a shut-down (SIGHUP).
class InterruptSignals {
 public:
  // Installs the handlers (once per process).
  InterruptSignals();
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

  bool interrupted() const;
  // Set once a signal has come (see WaitForWake).
  std::intptr_t fd() const;
};

}  // namespace telvano
