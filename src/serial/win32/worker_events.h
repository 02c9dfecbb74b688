#pragma once

#include "serial/system_contract.h"
#include "serial/worker_event_index.h"

namespace telvano {

// The worker's seven events (worker_event_index.h) on Windows, each a Win32
// event; the port sets the manual-reset ones, the completions, through the
// OVERLAPPED records.
class WorkerEvents : public WorkerEventIndex {
 public:
  // wait() results that are not an event index.
  static constexpr int kWaitFailed = -2;
  static constexpr int kTimedOut = -3;

  // Makes one event (a HANDLE), or null when it cannot be had. Tests pass one
  // that fails.
  using WakeChannelFactory = void* (*)(bool manualReset);
  static void* CreateSystemEvent(bool manualReset);
  static constexpr WakeChannelFactory kSystemChannel = &CreateSystemEvent;

  explicit WorkerEvents(WakeChannelFactory create = kSystemChannel);
  WorkerEvents(const WorkerEvents&) = delete;
  WorkerEvents& operator=(const WorkerEvents&) = delete;
  ~WorkerEvents();

  // False when any of the seven could not be made.
  bool exist() const;

  // Any thread.
  void signal(int index);
  // The worker itself, between its waits; on Windows the same as signal.
  void mark(int index) { signal(index); }
  // The worker, for manual-reset events; and open_port, for leftovers.
  void reset(int index);
  void reset_all();

  // The event's handle, for an OVERLAPPED record.
  void* handle(int index) const { return events_[index]; }

  // The lowest signalled index (clearing it if auto-reset); sleeps for it at
  // most timeout_ms (-1: no limit) and then returns kTimedOut.
  int wait(int timeout_ms);

 private:

  void* events_[kCount] = {};
};

// The engine calls nothing of WorkerEvents but what the one declaration
// for every system (system_contract.h) names; the compiler holds this
// system's class to it.
static_assert(WorkerEventsContract<WorkerEvents>);

}  // namespace telvano
