#pragma once

#include <cstdint>

namespace telvano {

// A wake-up the main loop sleeps on: the read end of a pipe on Linux, an
// event on Windows. notify() may come from any thread, and on Linux from a
// signal handler too (it is one write()); it stays set until clear().
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void notify();
  void clear();
  // What WaitForWake() waits on: a file descriptor or a HANDLE.
  std::intptr_t handle() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
  std::intptr_t notifyEnd_ = -1;  // the pipe's write end (Linux)
};

// Sleeps until one of the two wake-ups is set or `timeoutMs` has passed (0:
// only looks; a negative time waits without end). A handle of -1 is left
// out. True when one was set.
bool WaitForWake(std::intptr_t first, std::intptr_t second, int timeoutMs);

}  // namespace telvano
