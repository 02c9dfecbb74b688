#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvano {

// A fresh folder of the test's own under the system's temporary folder,
// removed with everything in it when the object goes.
//
// Making it throws std::runtime_error when the folder cannot be made: a test
// must fail then rather than work in, and later empty, a folder it shares with
// others. The removal only ever reaches the folder that mkdtemp made here.
class TempFolder {
 public:
  // `tag` goes into the folder's name, to tell whose folder is left behind
  // when a run is killed.
  explicit TempFolder(std::string_view tag = "telvano");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in the folder, as text.
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  // Every name in the folder, sorted, to catch a temporary file left behind.
  std::vector<std::string> names() const;

  // When set, the folder stays for a look afterwards (benchmarks set it from
  // the environment).
  void keep(bool on) { keep_ = on; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

// A TempFolder that is the current folder while it lives; the previous one is
// current again afterwards. The window reads its settings file from the folder
// that is current at start-up.
class TempCurrentFolder {
 public:
  explicit TempCurrentFolder(std::string_view tag = "telvano");
  ~TempCurrentFolder();
  TempCurrentFolder(const TempCurrentFolder&) = delete;
  TempCurrentFolder& operator=(const TempCurrentFolder&) = delete;

  const std::filesystem::path& path() const { return folder_.path(); }
  void keep(bool on) { folder_.keep(on); }

 private:
  std::filesystem::path previous_;
  TempFolder folder_;
};

}  // namespace telvano
