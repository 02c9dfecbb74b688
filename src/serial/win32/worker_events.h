#pragma once

namespace telvano {

// The seven events of the engine's worker, by priority: when several are
// signalled, the lowest index is served first, so a stop request always comes
// before any completion or request that is also waiting. Each is a Win32
// event: auto-reset ones are cleared by the wait that returns them; the
// manual-reset ones (the completions, which the port sets through the
// OVERLAPPED records) stay signalled until the worker resets them after it
// has taken the transfer's result.
class WorkerEvents {
 public:
  enum Index : int {
    Stop = 0,
    ReadDone = 1,
    ReadRequest = 2,
    WriteDone = 3,
    WriteRequest = 4,
    StatusDone = 5,
    StatusRequest = 6,
  };
  static constexpr int kCount = 7;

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
  static constexpr bool kManualReset[kCount] = {false, true, false, true, false, true, false};

  void* events_[kCount] = {};
};

}  // namespace telvano
