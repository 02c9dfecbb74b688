#include "files/read_only_file.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "files/win32/wide_text.h"
#include "files/win32/win32_errno.h"

namespace telvano {

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

int ReadOnlyFile::open(const std::string& path, FileKind& kind, std::uint64_t& size) {
  close();
  kind = FileKind::Missing;
  size = 0;
  if (IsDeviceName(path)) {
    kind = FileKind::Other;
    return 0;
  }
  std::wstring wide;
  if (!WideFilePath(path, wide)) return EILSEQ;
  // Shared with writers and with a rename, as a file opened on Linux is:
  // another program that has the file open does not stop the load. Backup
  // semantics let a folder open, so that it is told apart from a missing
  // file.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoFromWin32(GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    kind = FileKind::Other;
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    const int error = ErrnoFromWin32(GetLastError());
    close();
    return error;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    kind = FileKind::Folder;
    return 0;
  }
  kind = FileKind::Regular;
  size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return 0;
}

long long ReadOnlyFile::read(std::uint8_t* into, std::size_t size, int& error) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(Handle(handle_), into, want, &got, nullptr)) {
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
    error = ErrnoFromWin32(code);
    return -1;
  }
  return got;
}

void ReadOnlyFile::close() {
  if (handle_ != kClosed) CloseHandle(Handle(handle_));
  handle_ = kClosed;
}

}  // namespace telvano
