#include "pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace telvano::synth_sim {
namespace {

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::optional<PtyPort> PtyPort::create(std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    error = errno_text("posix_openpt");
    return std::nullopt;
  }
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    error = errno_text("pseudo-terminal setup");
    close(master);
    return std::nullopt;
  }
  // Open our end's partner once: to make it raw before the tool sees it (the
  // tool sets its own mode too, but a tool or a `cat` that does not must not
  // get echo or line editing), and because only after a first close does the
  // master report a hang-up while nobody has the port open.
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    error = errno_text("open pseudo-terminal");
    close(master);
    return std::nullopt;
  }
  termios t{};
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const bool raw = tcsetattr(slave, TCSANOW, &t) == 0;
  close(slave);
  if (!raw) {
    error = errno_text("tcsetattr");
    close(master);
    return std::nullopt;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return PtyPort(master, name);
}

PtyPort::PtyPort(PtyPort&& other) noexcept : master_(other.master_), path_(std::move(other.path_)) {
  other.master_ = -1;
}

PtyPort::~PtyPort() {
  if (master_ >= 0) close(master_);
}

bool PtyPort::peer_open() const {
  pollfd p{master_, 0, 0};
  return poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

int PtyPort::left_exclusive() const {
  const int probe = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (probe < 0) return errno == EBUSY ? 1 : -1;
  // Root may open an exclusive port anyway; ask the flag itself then.
  int exclusive = 0;
  const int result = ioctl(probe, TIOCGEXCL, &exclusive) == 0 ? (exclusive != 0) : -1;
  close(probe);
  return result;
}

}  // namespace telvano::synth_sim
