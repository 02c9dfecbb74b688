/*
 * Keeps the worker's events as an array of Win32 handles in which an event's position is its index
 * and its priority. The constructor fills the array, and wait() turns the system's answer back
 * into an index or one of the two negative results.
 */
#include "serial/worker_events.h"

#include "serial/win32_calls.h"

namespace telvano {

void* WorkerEvents::CreateSystemEvent(bool manualReset) {
  return ::CreateEventA(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr);
}

WorkerEvents::WorkerEvents(WakeChannelFactory create) {
  // A slot stays null when its event cannot be made; exist() reports that, while signal(), reset()
  // and the destructor skip it.
  for (int i = 0; i < kCount; ++i) events_[i] = create ? create(kManualReset[i]) : nullptr;
}

WorkerEvents::~WorkerEvents() {
  for (void* e : events_) {
    if (e != nullptr) ::CloseHandle(e);
  }
}

bool WorkerEvents::exist() const {
  for (void* e : events_) {
    if (e == nullptr) return false;
  }
  return true;
}

void WorkerEvents::signal(int index) {
  if (index >= 0 && index < kCount && events_[index] != nullptr) ::SetEvent(events_[index]);
}

void WorkerEvents::reset(int index) {
  if (index >= 0 && index < kCount && events_[index] != nullptr) ::ResetEvent(events_[index]);
}

void WorkerEvents::reset_all() {
  for (int i = 0; i < kCount; ++i) reset(i);
}

int WorkerEvents::wait(int timeout_ms) {
  if (!exist()) return kWaitFailed;
  // WaitForMultipleObjects returns the lowest index of those signalled.
  const DWORD got = ::WaitForMultipleObjects(kCount, events_, FALSE,
                                             timeout_ms < 0 ? INFINITE : DWORD(timeout_ms));
  if (got == WAIT_TIMEOUT) return kTimedOut;
  // WAIT_OBJECT_0 is 0, so 0 to 6 are indexes; WAIT_FAILED (FFFFFFFFh) falls through.
  if (got < WAIT_OBJECT_0 + kCount) return static_cast<int>(got - WAIT_OBJECT_0);
  return kWaitFailed;
}

}  // namespace telvano
