#pragma once

#include <string>

#include "files/settings_file.h"

// Small preferences of the window that the settings file has no room for
// (its bytes stay exactly as they always were): "preferences.ini", beside
// the settings file, in lines of key=value. Today it holds the folder the
// file dialogs used last.
class PreferencesFile {
 public:
  static constexpr const char* kFileName = "preferences.ini";

  // The file goes into settings.directory(), known once the settings were
  // read at start-up.
  explicit PreferencesFile(const SettingsFile& settings) : settings_(settings) {}

  // "" when nothing was stored, or the file cannot be read.
  std::string lastFolder() const;
  // Stores the folder, making the file's folder when needed. Returns whether
  // it was written; a failure only costs the convenience.
  bool setLastFolder(const std::string& folder);

  std::string path() const;

 private:
  const SettingsFile& settings_;
};

// Where a file dialog starts: the folder used last while it still exists,
// else the home folder ("" when there is neither: the dialog's own choice).
std::string DialogStartFolder(const std::string& lastFolder, const char* home);
