/*
 * Repeats WriteFile from where the last call stopped, at most 1 GiB at a time, so a partial write
 * is continued; an empty span succeeds without a call.
 */
#include "files/win32/write_all.h"

#include "files/win32/win32_errno.h"

namespace telvano {

int WriteAll(HANDLE handle, std::span<const uint8_t> bytes) {
  const uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, next, chunk, &written, nullptr)) return ErrnoFromWin32(GetLastError());
    next += written;
    left -= written;
  }
  return 0;
}

}  // namespace telvano
