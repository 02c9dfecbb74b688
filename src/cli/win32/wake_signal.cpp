#include "cli/wake_signal.h"

#include <windows.h>

#include <stdexcept>

namespace telvano {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

WakeSignal::WakeSignal() {
  // Manual reset: it stays set for every wait until clear(), as a pipe with
  // a byte in it stays readable.
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) throw std::runtime_error("no event for the main loop");
  handle_ = reinterpret_cast<std::intptr_t>(event);
}

WakeSignal::~WakeSignal() { CloseHandle(Handle(handle_)); }

void WakeSignal::notify() { SetEvent(Handle(handle_)); }

void WakeSignal::clear() { ResetEvent(Handle(handle_)); }

bool WaitForWake(std::intptr_t first, std::intptr_t second, int timeoutMs) {
  HANDLE handles[2];
  DWORD count = 0;
  if (first != -1) handles[count++] = Handle(first);
  if (second != -1) handles[count++] = Handle(second);
  const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  if (count == 0) {
    Sleep(timeout);
    return false;
  }
  const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeout);
  return result < WAIT_OBJECT_0 + count;
}

}  // namespace telvano
