#include "cli/interrupt_signals.h"

#include <windows.h>

#include <atomic>

#include "cli/wake_signal.h"

namespace telvano {

namespace {

std::atomic<bool> g_interrupted{false};
WakeSignal* g_wake = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_interrupted = true;
      g_wake->notify();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_interrupted = true;
      g_wake->notify();
      // The process ends when this returns: the main thread gets the time
      // the system allows (5 s for a closed console) to end the run in
      // order, and its exit ends the process first.
      Sleep(5000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

InterruptSignals::InterruptSignals() {
  if (g_wake == nullptr) {
    g_wake = new WakeSignal();  // for the process's life: the handler may run until its end
    SetConsoleCtrlHandler(OnControl, TRUE);
  }
}

bool InterruptSignals::interrupted() const { return g_interrupted; }

std::intptr_t InterruptSignals::fd() const { return g_wake->handle(); }

}  // namespace telvano
