#include "files/preferences_file.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "files/replace_file.h"

namespace {

constexpr const char* kLastFolderKey = "last-folder=";

}  // namespace

std::string PreferencesFile::path() const {
  const std::string& folder = settings_.directory();
  if (folder.empty()) return kFileName;
  return (std::filesystem::path(folder) / kFileName).string();
}

std::string PreferencesFile::lastFolder() const {
  std::ifstream in(path());
  const std::string key = kLastFolderKey;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  }
  return {};
}

bool PreferencesFile::setLastFolder(const std::string& folder) {
  // A line end inside the name would break the file's lines.
  if (folder.find('\n') != std::string::npos) return false;
  if (!settings_.directory().empty()) {
    std::error_code ec;
    std::filesystem::create_directories(settings_.directory(), ec);
  }
  const std::string text = std::string(kLastFolderKey) + folder + "\n";
  return ReplaceFileContents(path(), std::vector<uint8_t>(text.begin(), text.end())).ok();
}

std::string DialogStartFolder(const std::string& lastFolder, const char* home) {
  std::error_code ec;
  if (!lastFolder.empty() && std::filesystem::is_directory(lastFolder, ec)) return lastFolder;
  if (home != nullptr && std::filesystem::is_directory(home, ec)) return home;
  return {};
}
