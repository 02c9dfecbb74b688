/*
 * Gives tests a serial line made of a pseudo terminal: the test plays the device on the master
 * end, while the code under test can open the slave by its path. Transfers on the master are
 * non-blocking and bounded by a deadline, so a silent peer cannot hang a test. Each descriptor
 * becomes -1 once closed early, which the other methods check.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace telvano {

namespace {

// Fractions are cut off, so 0.9 ms left counts as 0 and ends the wait.
int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PtyPair::PtyPair() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    throw std::runtime_error(std::string("openpty failed: ") + std::strerror(errno));
  }
  path_ = name;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Without O_NONBLOCK, a full line would hold write() past its limit.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
  closeMaster();
  if (slave_ >= 0) ::close(slave_);
}

bool PtyPair::write(const std::vector<uint8_t>& bytes, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (master_ < 0) return false;
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const int left = MillisecondsLeft(end);
    if (left == 0) return false;
    // Waits in slices of at most 50 ms before trying again: 120 ms left becomes about 50, 50 and
    // 20.
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, left < 50 ? left : 50);
  }
  return true;
}

// Here want is the total size of out, including bytes already in it: with 3 present and 10 wanted,
// 7 more are awaited. A chunk is appended whole, so out can end up longer than want.
void PtyPair::readInto(std::vector<uint8_t>& out, std::size_t want, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  uint8_t chunk[4096];
  while (out.size() < want && master_ >= 0) {
    const int left = MillisecondsLeft(end);
    if (left == 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    const ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n > 0) {
      out.insert(out.end(), chunk, chunk + n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;  // the line is gone: nothing more will come
    }
  }
}

std::vector<uint8_t> PtyPair::read(std::size_t count, std::chrono::milliseconds limit) {
  std::vector<uint8_t> out;
  readInto(out, count, limit);
  return out;
}

termios PtyPair::settings() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

void PtyPair::closeMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

int PtyPair::inputQueued() const {
  if (slave_ < 0) return -1;
  int queued = 0;
  if (ioctl(slave_, TIOCINQ, &queued) != 0) return -1;
  return queued;
}

void PtyPair::releaseSlave() {
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

// Poll reports POLLHUP even with no events requested. The pair's own slave descriptor also counts
// as a holder, so call releaseSlave() first to learn about others.
bool PtyPair::slaveHeld() const {
  if (master_ < 0) return false;
  pollfd p{master_, 0, 0};
  return ::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
}

}  // namespace telvano
