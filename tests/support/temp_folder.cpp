#include "support/temp_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace telvano {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view tag) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) throw std::runtime_error("no temporary folder: " + ec.message());
  std::string pattern = (base / (std::string(tag) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  if (keep_ || path_.empty()) return;
  std::error_code ec;
  // A test may have taken the permissions away to see a refusal; without them
  // the contents could not be removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(path_)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TempCurrentFolder::TempCurrentFolder(std::string_view tag)
    : previous_(fs::current_path()), folder_(tag) {
  fs::current_path(folder_.path());
}

TempCurrentFolder::~TempCurrentFolder() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

}  // namespace telvano
