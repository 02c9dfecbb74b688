#include "support/temp_folder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

namespace telvano {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view tag) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) throw std::runtime_error("no temporary folder: " + ec.message());
#ifdef _WIN32
  // No mkdtemp here: a random name, taken only if the folder did not exist
  // (create_directory is false for one that did).
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%08llx",
                  static_cast<unsigned long long>(random() & 0xffffffffULL));
    const fs::path candidate = base / (std::string(tag) + suffix);
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
    if (ec) throw std::runtime_error("cannot make a temporary folder " + candidate.string() + ": " + ec.message());
  }
  throw std::runtime_error("cannot make a temporary folder in " + base.string());
#else
  std::string pattern = (base / (std::string(tag) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
#endif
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
