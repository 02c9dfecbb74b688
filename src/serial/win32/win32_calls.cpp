/*
 * Forwards each call of the Win32Calls interface to the system function of the same name and
 * returns its result unchanged. The object keeps no state, so a single instance serves all ports.
 * After a failed call the error waits in the calling thread's last-error value, to be read through
 * GetLastError() before another call replaces it.
 */
#include "serial/win32_calls.h"

namespace telvano {

namespace {

class SystemCalls final : public Win32Calls {
 public:
  HANDLE CreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition,
                     DWORD flags) override {
    // The nulls are the security attributes, so child processes do not inherit the handle, and the
    // template file.
    return ::CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
  }
  BOOL CloseHandle(HANDLE port) override { return ::CloseHandle(port); }
  BOOL SetCommMask(HANDLE port, DWORD mask) override { return ::SetCommMask(port, mask); }
  BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS& timeouts) override {
    // The system function takes a pointer to non-const, so it gets a copy of the caller's const
    // record.
    COMMTIMEOUTS copy = timeouts;
    return ::SetCommTimeouts(port, &copy);
  }
  BOOL GetCommState(HANDLE port, DCB& dcb) override { return ::GetCommState(port, &dcb); }
  BOOL SetCommState(HANDLE port, const DCB& dcb) override {
    DCB copy = dcb;
    return ::SetCommState(port, &copy);
  }
  BOOL EscapeCommFunction(HANDLE port, DWORD function) override {
    return ::EscapeCommFunction(port, function);
  }
  BOOL GetCommModemStatus(HANDLE port, DWORD& status) override {
    return ::GetCommModemStatus(port, &status);
  }
  BOOL ClearCommError(HANDLE port, DWORD& errors, COMSTAT& status) override {
    return ::ClearCommError(port, &errors, &status);
  }
  BOOL PurgeComm(HANDLE port, DWORD flags) override { return ::PurgeComm(port, flags); }
  BOOL ReadFile(HANDLE port, void* into, DWORD size, OVERLAPPED& overlapped) override {
    // Null for the byte count is allowed only with an OVERLAPPED record; GetOverlappedResult()
    // gives the count later.
    return ::ReadFile(port, into, size, nullptr, &overlapped);
  }
  BOOL WriteFile(HANDLE port, const void* from, DWORD length, OVERLAPPED& overlapped) override {
    return ::WriteFile(port, from, length, nullptr, &overlapped);
  }
  BOOL WaitCommEvent(HANDLE port, DWORD& events, OVERLAPPED& overlapped) override {
    return ::WaitCommEvent(port, &events, &overlapped);
  }
  BOOL GetOverlappedResult(HANDLE port, OVERLAPPED& overlapped, DWORD& moved,
                           BOOL wait) override {
    return ::GetOverlappedResult(port, &overlapped, &moved, wait);
  }
  BOOL CancelIoEx(HANDLE port, OVERLAPPED* overlapped) override {
    return ::CancelIoEx(port, overlapped);
  }
  DWORD GetLastError() override { return ::GetLastError(); }
};

}  // namespace

Win32Calls& SystemWin32Calls() {
  static SystemCalls calls;
  return calls;
}

}  // namespace telvano
