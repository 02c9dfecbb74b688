#include "serial/worker_events.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace telvano {

int WorkerEvents::CreateEventFd() { return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

WorkerEvents::WorkerEvents(WakeChannelFactory create) : wake_fd_(create ? create() : -1) {
  for (auto& s : signalled_) s.store(false, std::memory_order_relaxed);
}

WorkerEvents::~WorkerEvents() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void WorkerEvents::signal(int index) {
  if (index < 0 || index >= kCount) return;
  // The flag first: a waiter that wakes for the channel must find it set.
  signalled_[index].store(true, std::memory_order_release);
  if (wake_fd_ >= 0) {
    const uint64_t one = 1;
    // A full counter still wakes the poll, so a failed write loses nothing.
    [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }
}

void WorkerEvents::mark(int index) {
  if (index >= 0 && index < kCount) signalled_[index].store(true, std::memory_order_release);
}

void WorkerEvents::reset(int index) {
  if (index >= 0 && index < kCount) signalled_[index].store(false, std::memory_order_release);
}

void WorkerEvents::reset_all() {
  for (int i = 0; i < kCount; ++i) reset(i);
  if (wake_fd_ >= 0) {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
  }
}

int WorkerEvents::take_signalled() {
  for (int i = 0; i < kCount; ++i) {
    if (kManualReset[i] ? signalled_[i].load(std::memory_order_acquire)
                        : signalled_[i].exchange(false, std::memory_order_acq_rel)) {
      return i;
    }
  }
  return -1;
}

int WorkerEvents::wait(const PortWatch& port, int timeout_ms, PortReady& ready) {
  if (wake_fd_ < 0) return kWaitFailed;
  // The flags first: the worker's own marks are only there. A signal that
  // sets its flag after this look has its wake-up in the channel, which the
  // poll below sees; one whose flag was taken here leaves the channel
  // readable, which costs one extra turn at most, never a lost event.
  const int index = take_signalled();
  if (index >= 0) return index;

  pollfd fds[2] = {
      {wake_fd_, POLLIN, 0},
      // With no events asked for, poll still reports a hang-up of the port.
      {port.fd, static_cast<short>((port.readable ? POLLIN : 0) | (port.writable ? POLLOUT : 0)),
       0},
  };
  ready = PortReady{};
  if (poll(fds, 2, timeout_ms) < 0) return errno == EINTR ? kPortActivity : kWaitFailed;
  if (fds[0].revents & POLLIN) {
    // Emptied before the flags are looked at, so that a signal coming after
    // the read wakes the next poll.
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
    const int woken = take_signalled();
    if (woken >= 0) return woken;
  }
  const short got = fds[1].revents;
  ready.readable = (got & POLLIN) != 0;
  ready.writable = (got & POLLOUT) != 0;
  ready.hung_up = (got & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  return kPortActivity;
}

}  // namespace telvano
