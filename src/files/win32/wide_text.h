#pragma once

#include <string>
#include <string_view>

namespace telvano {

// The wide (UTF-16) text the Win32 calls take, from the tool's UTF-8; false
// for bytes that are not UTF-8.
bool WideFromUtf8(std::string_view utf8, std::wstring& wide);
std::string Utf8FromWide(std::wstring_view wide);

// A file name for the wide Win32 file calls: UTF-16, and with the long-path
// prefix ("\\?\") when a full path is longer than the old limit of 260
// characters, which the calls would refuse without it. False for text that is not UTF-8.
bool WideFilePath(const std::string& utf8, std::wstring& wide);

// True for a name that Windows turns into a device in any folder (NUL, CON,
// PRN, AUX, COM1-9, LPT1-9, with or without an extension) and for a path
// into the device space (\\.\COM10). Such a name is never a file.
bool IsDeviceName(const std::string& utf8);

}  // namespace telvano
