#include <windows.h>

#include "files/settings_file.h"
#include "files/utf8_path.h"
#include "files/win32/wide_text.h"

namespace telvano {

std::string AppDataConfigDirectory(const char* appData) {
  if (appData == nullptr) return {};
  const std::string text = appData;
  const std::filesystem::path folder = Utf8Path(text);
  // A drive-relative or relative value would move with the current folder.
  // A network folder (\\server\share) is absolute too, though the library
  // does not see its server as a root.
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool network = text.size() > 2 && separator(text[0]) && separator(text[1]);
  if (!folder.is_absolute() && !network) return {};
  return Utf8Text(folder / "Telvano");
}

std::string UserConfigDirectory() {
  // The wide environment: APPDATA holds the user's name, which may have
  // letters outside the code page.
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (length == 0) return AppDataConfigDirectory(nullptr);
  std::wstring value(length, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"APPDATA", value.data(), length);
  value.resize(got);
  return AppDataConfigDirectory(Utf8FromWide(value).c_str());
}

}  // namespace telvano
