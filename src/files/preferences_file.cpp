/*
 * Keeps string preferences as key=value lines, with no copy held in memory. A lookup reads the
 * file anew; a store reads all its lines, changes or appends one and hands the whole text to
 * ReplaceFileContents. The folder is asked of settings_ at each call, so the file moves with
 * settings_.directory(), and while that is empty path() is the bare file name.
 */
#include "files/preferences_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "files/replace_file.h"
#include "files/utf8_path.h"

namespace telvano {

namespace {

constexpr const char* kLastFolderKey = "last-folder";

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(Utf8Path(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasLineEnd(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// The '=' must follow the key at once: "last" does not match "last-folder=x", whose character at
// index 4 is '-'. The size test comes first and keeps line[key.size()] inside the line.
bool IsLineOf(const std::string& line, const std::string& key) {
  return line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
         line[key.size()] == '=';
}

}  // namespace

std::string PreferencesFile::path() const {
  const std::string& folder = settings_.directory();
  if (folder.empty()) return kFileName;
  return Utf8Text(Utf8Path(folder) / kFileName);
}

std::optional<std::string> PreferencesFile::value(const std::string& key) const {
  for (const std::string& line : ReadLines(path())) {
    if (IsLineOf(line, key)) return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

int PreferencesFile::intValue(const std::string& key, int fallback, int minimum,
                              int maximum) const {
  const std::optional<std::string> text = value(key);
  if (!text) return fallback;
  const std::size_t first = text->find_first_not_of(' ');
  const std::size_t last = text->find_last_not_of(' ');
  // An empty or all-blank text has no first character to cut from. Otherwise " 12 " gives first 1
  // and last 2, so a length of 2 and "12".
  if (first == std::string::npos) return fallback;
  const std::string number = text->substr(first, last - first + 1);
  char* end = nullptr;
  const long long parsed = std::strtoll(number.c_str(), &end, 10);
  // strtoll would pass over leading blanks of its own and a '+'.
  const char lead = number.front();
  // The parse must end at the last character, so "12x" gives the fallback, and so does a lone "-",
  // where strtoll converts nothing and leaves end at the start.
  if (end != number.c_str() + number.size() || !(lead == '-' || (lead >= '0' && lead <= '9'))) {
    return fallback;
  }
  // Out of range for strtoll too: its LLONG_MIN/MAX clamp just the same.
  if (parsed < minimum) return minimum;
  if (parsed > maximum) return maximum;
  // Both int bounds were tested above, so the narrowing loses nothing.
  return static_cast<int>(parsed);
}

FileResult PreferencesFile::setValue(const std::string& key, const std::string& value) {
  // A line end would break the file's lines; '=' would end the key early.
  if (key.empty() || HasLineEnd(key) || key.find('=') != std::string::npos || HasLineEnd(value)) {
    return FileResult::Refused(FileStep::Save, path(), FileCause::Unstorable);
  }
  std::vector<std::string> lines = ReadLines(path());
  bool replaced = false;
  for (std::string& line : lines) {
    if (IsLineOf(line, key)) {
      line = key + "=" + value;
      replaced = true;
      // Only the first match is changed, the one value() finds; later lines with the same key stay
      // as they are.
      break;
    }
  }
  if (!replaced) lines.push_back(key + "=" + value);

  if (!settings_.directory().empty()) {
    std::error_code ec;
    std::filesystem::create_directories(Utf8Path(settings_.directory()), ec);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return ReplaceFileContents(path(), std::vector<uint8_t>(text.begin(), text.end()));
}

std::string PreferencesFile::lastFolder() const { return value(kLastFolderKey).value_or(""); }

FileResult PreferencesFile::setLastFolder(const std::string& folder) {
  return setValue(kLastFolderKey, folder);
}

std::string DialogStartFolder(const std::string& lastFolder, const char* home) {
  std::error_code ec;
  // With an error_code, is_directory returns false on an error instead of throwing, so a folder
  // that cannot be examined counts as gone.
  if (!lastFolder.empty() && std::filesystem::is_directory(Utf8Path(lastFolder), ec)) return lastFolder;
  if (home != nullptr && std::filesystem::is_directory(Utf8Path(home), ec)) return home;
  return {};
}

}  // namespace telvano
