#include "serial/open_cause.h"

#include "serial/win32_calls.h"

namespace telvano {

OpenCause OpenCauseOf(int error) {
  switch (static_cast<DWORD>(error)) {
    case 0: return OpenCause::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DEV_NOT_EXIST:
      return OpenCause::NoSuchPort;
    // A COM port another program has open is refused as access denied, since
    // it is opened without sharing.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return OpenCause::InUse;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_HANDLE:
      return OpenCause::NotSerialPort;
    // A USB converter that is half unplugged, or whose driver has lost it.
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_SEM_TIMEOUT:
      return OpenCause::NotResponding;
    case ERROR_FILENAME_EXCED_RANGE: return OpenCause::BadName;
    default: return OpenCause::Other;
  }
}

int SystemErrorOf(OpenCause cause) {
  switch (cause) {
    case OpenCause::NoSuchPort: return ERROR_FILE_NOT_FOUND;
    case OpenCause::BadName: return ERROR_FILENAME_EXCED_RANGE;
    case OpenCause::AccessDenied:
    case OpenCause::InUse: return ERROR_ACCESS_DENIED;
    case OpenCause::StillClosing: return ERROR_BUSY;
    case OpenCause::NotSerialPort: return ERROR_INVALID_FUNCTION;
    case OpenCause::NotResponding: return ERROR_GEN_FAILURE;
    default: return 0;
  }
}

std::string SystemErrorText(int error) {
  // In the user's language, as UTF-8 like every other text of the tool (the
  // ANSI form would give the system's code page).
  wchar_t wide[256] = {};
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, wide, 256, nullptr);
  std::string words;
  if (length > 0) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    words.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    if (size > 0) {
      ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), words.data(), size,
                            nullptr, nullptr);
    }
  }
  // The system's texts end in a line break, and often a full stop.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' ||
                            words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  if (words.empty()) words = "error " + std::to_string(error);
  return words;
}

}  // namespace telvano
