#include "cli/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace telvano {

void PrepareStandardStreams() {}

OutputWrite WriteToStandardOutput(const uint8_t* data, std::size_t length, std::intptr_t interruptFd) {
  while (length > 0) {
    // poll() leaves out a negative descriptor.
    pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {static_cast<int>(interruptFd), POLLIN, 0}};
    const int ready = poll(fds, 2, interruptFd < 0 ? kStalledOutputMs : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return OutputWrite::Failed;
    }
    if (ready == 0 || (fds[1].revents & POLLIN)) return OutputWrite::Interrupted;
    // A signal that comes while the write waits ends it with EINTR (the
    // handlers are installed without SA_RESTART); the poll above sees it.
    const ssize_t n = ::write(STDOUT_FILENO, data, length);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return OutputWrite::Failed;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return OutputWrite::Written;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace telvano
