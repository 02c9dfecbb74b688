/*
 * Uses a pipe as a flag: notify() puts a byte in, the read end stays readable until clear()
 * empties it, and WaitForWake() only polls, so a wake-up is still set after the wait.
 */
#include "cli/wake_signal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "cli/posix/nonblocking_pipe.h"

namespace telvano {

WakeSignal::WakeSignal() {
  int fds[2];
  if (!OpenNonBlockingPipe(fds)) throw std::runtime_error("no pipe for the main loop");
  handle_ = fds[0];
  notifyEnd_ = fds[1];
}

WakeSignal::~WakeSignal() {
  ::close(static_cast<int>(handle_));
  ::close(static_cast<int>(notifyEnd_));
}

void WakeSignal::notify() {
  // A full pipe is set already; the byte is only a signal.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(static_cast<int>(notifyEnd_), &byte, 1);
}

void WakeSignal::clear() {
  char bytes[64];
  // Ends because the read end is non-blocking: an empty pipe gives -1 instead of waiting.
  while (read(static_cast<int>(handle_), bytes, sizeof bytes) > 0) {
  }
}

bool WaitForWake(std::intptr_t first, std::intptr_t second, int timeoutMs) {
  // poll() leaves out a negative descriptor.
  pollfd fds[2] = {{static_cast<int>(first), POLLIN, 0}, {static_cast<int>(second), POLLIN, 0}};
  int ready;
  // A signal restarts only an endless wait; a timed one returns false early rather than start its
  // full time again.
  do {
    ready = poll(fds, 2, timeoutMs);
  } while (ready < 0 && errno == EINTR && timeoutMs < 0);
  return ready > 0;
}

}  // namespace telvano
