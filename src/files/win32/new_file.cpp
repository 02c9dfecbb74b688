/*
 * Creates new files, checks folders and breaks down local time on Windows. WriteNewFile writes,
 * flushes and closes in that order, and the first error is the one returned.
 */
#include "files/new_file.h"

#include <windows.h>

#include <cerrno>

#include "files/win32/wide_text.h"
#include "files/win32/win32_errno.h"
#include "files/win32/write_all.h"

namespace telvano {

int WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::wstring wide;
  if (!WideFilePath(path, wide)) return EILSEQ;
  // CREATE_NEW fails when the name is taken, so an existing file is neither overwritten nor
  // reached by the DeleteFileW below.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ErrnoFromWin32(GetLastError());
  int error = WriteAll(file, bytes);
  if (error == 0 && !FlushFileBuffers(file)) error = ErrnoFromWin32(GetLastError());
  if (!CloseHandle(file) && error == 0) error = ErrnoFromWin32(GetLastError());
  // Comes after CloseHandle because the file was opened without sharing, and a delete would fail
  // while that handle is open.
  if (error != 0) DeleteFileW(wide.c_str());
  return error;
}

int CheckFolderTakesNewFiles(const std::string& folder) {
  std::wstring wide;
  if (!WideFilePath(folder, wide)) return EILSEQ;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoFromWin32(GetLastError());
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
  return 0;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

}  // namespace telvano
