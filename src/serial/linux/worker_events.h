#pragma once

#include <array>
#include <atomic>

#include "serial/system_contract.h"
#include "serial/worker_event_index.h"

namespace telvano {

// The worker's seven events (worker_event_index.h) on Linux. The worker
// must sleep on the port and on the events at once, so the
// events share one eventfd that every signal from another thread writes to,
// and the wait polls it together with the port's descriptor. The eventfd (one
// counter, written and read eight bytes at a time) is Linux's own; the wait's
// shape (PortWatch, PortReady) is what posix/port_transfers.h polls by.
class WorkerEvents : public WorkerEventIndex {
 public:
  // wait() results that are not an event index.
  static constexpr int kPortActivity = -1;  // the port or the time-out woke the worker
  static constexpr int kWaitFailed = -2;

  // Returns a descriptor for the wake-up channel, or -1 when it cannot be had.
  // Tests pass one that fails.
  using WakeChannelFactory = int (*)();
  static int CreateEventFd();
  static constexpr WakeChannelFactory kSystemChannel = &CreateEventFd;

  explicit WorkerEvents(WakeChannelFactory create = kSystemChannel);
  WorkerEvents(const WorkerEvents&) = delete;
  WorkerEvents& operator=(const WorkerEvents&) = delete;
  ~WorkerEvents();

  // False when the events could not be created; they are then all missing,
  // since they share one wake-up channel.
  bool exist() const { return wake_fd_ >= 0; }

  // Any thread.
  void signal(int index);
  // The worker itself, between its waits: only the flag, no wake-up through
  // the channel, since the next wait looks at the flags before it sleeps. The
  // worker's own requests and completions (two a read) thus cost no system
  // call.
  void mark(int index);
  // The worker, for manual-reset events; and open_port, for leftovers.
  void reset(int index);
  void reset_all();

  struct PortWatch {
    int fd = -1;  // -1: no port descriptor to poll
    bool readable = false;
    bool writable = false;
  };
  struct PortReady {
    bool readable = false;
    bool writable = false;
    bool hung_up = false;  // hang-up or error on the port
  };

  // Returns the lowest signalled index (clearing it if auto-reset) without
  // sleeping if there is one. Otherwise sleeps until an event is signalled,
  // the port is ready as asked, the port hangs up, or timeout_ms passes (-1:
  // no limit), and returns kPortActivity with `ready` filled in, so the caller
  // can move its transfers on and wait again.
  int wait(const PortWatch& port, int timeout_ms, PortReady& ready);

 private:

  int take_signalled();

  std::array<std::atomic<bool>, kCount> signalled_{};
  int wake_fd_ = -1;
};

// The engine calls nothing of WorkerEvents but what the one declaration
// for every system (system_contract.h) names; the compiler holds this
// system's class to it.
static_assert(WorkerEventsContract<WorkerEvents>);

}  // namespace telvano
