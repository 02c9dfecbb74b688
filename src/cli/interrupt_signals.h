#pragma once

namespace telvano {

// SIGINT, SIGTERM and SIGHUP for the command line: the handler only sets a flag and
// writes a byte into a pipe, so the main loop wakes from poll() and ends the
// running command in order (complete blocks kept, Note Off sent, port
// released). SIGPIPE is ignored: a closed standard output is a failed write.
class InterruptSignals {
 public:
  // Installs the handlers (once per process).
  InterruptSignals();
  InterruptSignals(const InterruptSignals&) = delete;
  InterruptSignals& operator=(const InterruptSignals&) = delete;

  bool interrupted() const;
  // Readable once a signal has come.
  int fd() const;
};

}  // namespace telvano
