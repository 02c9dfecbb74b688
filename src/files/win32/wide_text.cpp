/*
 * Converts text between UTF-8 and UTF-16 for Win32 calls and checks file names for two Windows
 * peculiarities, long drive paths and device names. Both converters call the system twice, first
 * without a buffer to learn the length, then to fill a string of that size. WideFilePath builds on
 * WideFromUtf8, so malformed bytes stop it before any path is made.
 */
#include "files/win32/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace telvano {

bool WideFromUtf8(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  // Empty text is valid, but MultiByteToWideChar fails on a length of 0, so it is answered here.
  if (utf8.empty()) return true;
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
  return true;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool WideFilePath(const std::string& utf8, std::wstring& wide) {
  if (!WideFromUtf8(utf8, wide)) return false;
  const bool drivePath = wide.size() > 2 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/');
  // MAX_PATH counts the terminating null: a path of 259 characters still fits, one of 260 needs
  // the prefix.
  if (drivePath && wide.size() >= MAX_PATH) {
    // The prefix turns off the parsing that would have made '/' a
    // separator, so the path must use '\' alone.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    wide.insert(0, L"\\\\?\\");
  }
  return true;
}

bool IsDeviceName(const std::string& utf8) {
  if (utf8.rfind("\\\\.\\", 0) == 0 || utf8.rfind("//./", 0) == 0) return true;
  // The colon ends a folder part too, so "C:nul" is caught as well as "C:\midi\nul.syx"; both come
  // down to "NUL".
  const std::size_t slash = utf8.find_last_of("\\/:");
  std::string base = utf8.substr(slash == std::string::npos ? 0 : slash + 1);
  // The device is the part before the first dot: "nul.syx" is NUL too, and
  // blanks before the dot count for nothing.
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX" || base == "CONIN$" ||
      base == "CONOUT$") {
    return true;
  }
  // Exactly four characters with a digit from 1 to 9: "com1.syx" matches, "COM10" and "COM0" do
  // not.
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace telvano
