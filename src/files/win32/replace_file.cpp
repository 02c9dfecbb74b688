#include "files/replace_file.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "files/utf8_path.h"
#include "files/win32/wide_text.h"
#include "files/win32/win32_errno.h"
#include "files/win32/write_all.h"

namespace telvano {

namespace {

int LastErrno() { return ErrnoFromWin32(GetLastError()); }

std::string FolderOf(const std::string& path) {
  const std::string folder = Utf8Text(Utf8Path(path).parent_path());
  return folder.empty() ? "." : folder;
}

// Opens a new file beside the target under a name nobody else uses; short,
// so that a target whose name is near the limit still gets one.
HANDLE CreateTemporary(const std::string& folder, std::wstring& name, int& error) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string utf8 = folder + "\\.telvano-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + ".tmp";
    if (!WideFilePath(utf8, name)) {
      error = EILSEQ;
      return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = ErrnoFromWin32(code);
      return INVALID_HANDLE_VALUE;
    }
  }
  error = EEXIST;
  return INVALID_HANDLE_VALUE;
}

// Puts the written temporary file in the target's place. ReplaceFileW keeps
// what the old file had of its own (attributes, access rules), as the
// Linux save keeps the permission bits; a new name is a move, written
// through to the disk before it returns.
int PutInPlace(const std::wstring& temporary, const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
      return 0;
    }
    const DWORD code = GetLastError();
    // Either way the old file still has its name and its bytes.
    if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT || code == ERROR_UNABLE_TO_REMOVE_REPLACED) {
      return EACCES;
    }
    if (code != ERROR_FILE_NOT_FOUND) return ErrnoFromWin32(code);
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastErrno();
  }
  return 0;
}

}  // namespace

FileResult ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes) {
  if (IsDeviceName(path)) return FileResult::Refused(FileStep::Save, path, FileCause::NotRegular);
  std::wstring target;
  if (!WideFilePath(path, target)) return FileResult::Failed(FileStep::Save, path, EILSEQ);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return FileResult::Failed(FileStep::Save, path, EISDIR);
  }

  std::wstring temporary;
  int error = 0;
  const HANDLE handle = CreateTemporary(FolderOf(path), temporary, error);
  if (handle == INVALID_HANDLE_VALUE) return FileResult::Failed(FileStep::Save, path, error);

  error = WriteAll(handle, bytes);
  if (error == 0 && !FlushFileBuffers(handle)) error = LastErrno();
  if (!CloseHandle(handle) && error == 0) error = LastErrno();
  if (error == 0) error = PutInPlace(temporary, target);
  if (error != 0) {
    DeleteFileW(temporary.c_str());
    return FileResult::Failed(FileStep::Save, path, error);
  }
  return FileResult::Done();
}

}  // namespace telvano
