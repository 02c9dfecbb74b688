#pragma once

namespace telvano {

// The seven events of the engine's worker, by priority: when several are
// signalled, the lowest index is served first, so a stop request always comes
// before any completion or request that is also waiting. Auto-reset events
// are cleared by the wait that returns them; manual-reset ones (the
// completions) stay signalled until the worker resets them after it has taken
// the transfer's result. Each system's WorkerEvents gives them their form.
struct WorkerEventIndex {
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
  static constexpr bool kManualReset[kCount] = {false, true, false, true, false, true, false};
};

}  // namespace telvano
