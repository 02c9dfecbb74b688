#pragma once

#include <optional>
#include <string>

#include "files/file_result.h"
#include "files/settings_file.h"

namespace telvano {

// Small preferences of the window that the settings file has no room for
// (its bytes stay exactly as they always were): "preferences.ini", beside
// the settings file, in lines of key=value. It holds the folder the file
// dialogs used last and whatever else the window keeps by name; a write
// changes one key and keeps every other line as it was, so a newer version's
// keys survive an older one.
class PreferencesFile {
 public:
  static constexpr const char* kFileName = "preferences.ini";

  // The file goes into settings.directory(), known once the settings were
  // read at start-up.
  explicit PreferencesFile(const SettingsFile& settings) : settings_(settings) {}

  // The value of the key's first line, everything after its '=' as written;
  // nothing when the key is missing or the file cannot be read.
  std::optional<std::string> value(const std::string& key) const;
  // A whole number in [minimum, maximum]: a number beyond them is taken as
  // the nearest of the two, anything else that is stored (or nothing) gives
  // the fallback. Blanks around the number do not matter.
  int intValue(const std::string& key, int fallback, int minimum, int maximum) const;
  // Stores the value in the key's first line, or in a new last line, keeping
  // the other lines; makes the file's folder when needed. A key or value
  // with a line end in it is refused, as is a key with '=' or an empty one.
  // A failure only costs the convenience.
  FileResult setValue(const std::string& key, const std::string& value);

  // "" when nothing was stored, or the file cannot be read.
  std::string lastFolder() const;
  FileResult setLastFolder(const std::string& folder);

  std::string path() const;

 private:
  const SettingsFile& settings_;
};

// Where a file dialog starts: the folder used last while it still exists,
// else the home folder ("" when there is neither: the dialog's own choice).
std::string DialogStartFolder(const std::string& lastFolder, const char* home);

}  // namespace telvano
