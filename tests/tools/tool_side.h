#pragma once

// The tool's side of the simulator's port, for the tests that run
// build/synth-sim without the tool.

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "support/sim_process.h"

namespace telvano {

namespace synth_sim::testing {

using Bytes = std::vector<std::uint8_t>;
using sim_kit::Deadline;
using sim_kit::deadline_in;
using sim_kit::ms_left;

// The port as the tool holds it: raw, non-blocking, locked and exclusive.
class ToolSide {
 public:
  explicit ToolSide(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
    locked_ = flock(fd_, LOCK_EX | LOCK_NB) == 0 && ioctl(fd_, TIOCEXCL) == 0;
  }
  ~ToolSide() { close_port(); }

  bool ok() const { return fd_ >= 0 && locked_; }

  // Reads until `count` bytes have come or the deadline passes.
  Bytes read_bytes(std::size_t count, Deadline until = deadline_in()) {
    Bytes got;
    while (got.size() < count && ms_left(until) > 0) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, ms_left(until)) <= 0) break;
      std::uint8_t chunk[4096];
      const ssize_t n = read(fd_, chunk, std::min(sizeof chunk, count - got.size()));
      if (n > 0) {
        got.insert(got.end(), chunk, chunk + n);
      } else if (n == 0 || errno != EAGAIN) {
        break;  // the simulator is gone
      }
    }
    return got;
  }

  bool write_bytes(const Bytes& bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  void close_port(bool clear_exclusive = false) {
    if (fd_ < 0) return;
    if (clear_exclusive) ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace synth_sim::testing

}  // namespace telvano
