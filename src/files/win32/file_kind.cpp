/*
 * Sorts a Windows name into a FileKind by its attributes. IsDeviceName comes first, so a device
 * name never reaches the attribute query. Other names must pass WideFilePath; KindOfFile reports a
 * failure through `error`, while IsSymbolicLink just answers false.
 */
#include "files/file_kind.h"

#include <windows.h>

#include <cerrno>

#include "files/win32/wide_text.h"
#include "files/win32/win32_errno.h"

namespace telvano {

FileKind KindOfFile(const std::string& path, int& error) {
  error = 0;
  if (IsDeviceName(path)) return FileKind::Other;
  std::wstring wide;
  if (!WideFilePath(path, wide)) {
    error = EILSEQ;
    return FileKind::Missing;
  }
  // The attributes follow a link to its file, as stat() does.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    error = ErrnoFromWin32(GetLastError());
    return FileKind::Missing;
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return FileKind::Other;
  return FileKind::Regular;
}

bool IsSymbolicLink(const std::string& path) {
  std::wstring wide;
  if (!WideFilePath(path, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would count
  // as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace telvano
