#include "cli/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace telvano {

OutputWrite WriteToStandardOutput(const uint8_t* data, std::size_t length, int interruptFd) {
  while (length > 0) {
    pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {interruptFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return OutputWrite::Failed;
    }
    if (fds[1].revents & POLLIN) return OutputWrite::Interrupted;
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
