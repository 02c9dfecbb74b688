#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace telvano {

// The few Win32 calls the COM port back end makes on a port, so that tests
// can stand in for the driver where Wine cannot show it (31250 Bd, RTS, an
// access denied, an unplugged converter, a slow drain). The events stay the
// system's own: a stand-in completes a transfer as the driver does, by
// setting the event of its OVERLAPPED record.
class Win32Calls {
 public:
  virtual ~Win32Calls() = default;

  virtual HANDLE CreateFileA(const char* name, DWORD access, DWORD share, DWORD disposition,
                             DWORD flags) = 0;
  virtual BOOL CloseHandle(HANDLE port) = 0;
  virtual BOOL SetCommMask(HANDLE port, DWORD mask) = 0;
  virtual BOOL SetCommTimeouts(HANDLE port, const COMMTIMEOUTS& timeouts) = 0;
  virtual BOOL GetCommState(HANDLE port, DCB& dcb) = 0;
  virtual BOOL SetCommState(HANDLE port, const DCB& dcb) = 0;
  virtual BOOL EscapeCommFunction(HANDLE port, DWORD function) = 0;
  virtual BOOL GetCommModemStatus(HANDLE port, DWORD& status) = 0;
  virtual BOOL ClearCommError(HANDLE port, DWORD& errors, COMSTAT& status) = 0;
  virtual BOOL PurgeComm(HANDLE port, DWORD flags) = 0;
  virtual BOOL ReadFile(HANDLE port, void* into, DWORD size, OVERLAPPED& overlapped) = 0;
  virtual BOOL WriteFile(HANDLE port, const void* from, DWORD length, OVERLAPPED& overlapped) = 0;
  virtual BOOL WaitCommEvent(HANDLE port, DWORD& events, OVERLAPPED& overlapped) = 0;
  virtual BOOL GetOverlappedResult(HANDLE port, OVERLAPPED& overlapped, DWORD& moved,
                                   BOOL wait) = 0;
  // Null: every transfer of the calling program on the port.
  virtual BOOL CancelIoEx(HANDLE port, OVERLAPPED* overlapped) = 0;
  // The error of the last failed call above, on the calling thread.
  virtual DWORD GetLastError() = 0;
};

// The calls as the system makes them.
Win32Calls& SystemWin32Calls();

}  // namespace telvano
