#include "files/output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace telvano {

namespace {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// "backup" of "/x/backup.syx", "backup.bin" of "backup.bin.syx".
std::string StemOf(const std::string& path) {
  const fs::path name = fs::path(path).filename();
  if (name.extension() == ".syx") return name.stem().string();
  return name.empty() ? std::string("dump") : name.string();
}

std::string TimeTag() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Writes a new file, never one that is there; 0 or the errno.
int WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return error;
    }
    at += static_cast<std::size_t>(n);
  }
  const int synced = fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 || synced != 0) {
    const int error = synced != 0 ? synced : errno;
    ::unlink(path.c_str());
    return error;
  }
  return 0;
}

}  // namespace

FileResult CheckOutputPath(const std::string& path, bool replace) {
  if (path.empty()) return FileResult::Failed(FileStep::Save, path, ENOENT);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return FileResult::Failed(FileStep::Save, path, EISDIR);
    if (!S_ISREG(st.st_mode)) {
      return FileResult::Refused(FileStep::Save, path, FileCause::NotRegular);
    }
    if (!replace) return FileResult::Refused(FileStep::Save, path, FileCause::Exists);
  } else if (errno == ELOOP) {
    return FileResult::Failed(FileStep::Save, path, ELOOP);
  } else if (struct stat link {}; lstat(path.c_str(), &link) == 0 && !replace) {
    // A link whose file is not there yet: the save would make that file.
    return FileResult::Refused(FileStep::Save, path, FileCause::Exists);
  }
  // The save makes a temporary file in the folder and renames it there.
  const std::string folder = FolderOf(path);
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0) return FileResult::Failed(FileStep::Save, path, errno);
  if (!S_ISDIR(dir.st_mode)) return FileResult::Failed(FileStep::Save, path, ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return FileResult::Failed(FileStep::Save, path, errno);
  }
  return FileResult::Done();
}

FileResult SavePartialDump(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& savedAt) {
  const std::string stem = StemOf(path) + ".partial-" + TimeTag();
  // Beside the chosen file, then in the working folder (once, when that is
  // where it was to go), then in the temporary folder.
  const std::string folder = fs::path(path).parent_path().string();
  std::vector<fs::path> folders;
  if (!folder.empty()) folders.emplace_back(folder);
  folders.emplace_back();
  const char* tmp = std::getenv("TMPDIR");
  folders.emplace_back(tmp && *tmp ? tmp : "/tmp");
  FileResult last;
  for (const fs::path& place : folders) {
    // A dump kept in the same second as another gets a number of its own.
    for (int number = 1; number < 100; ++number) {
      const std::string name =
          stem + (number == 1 ? std::string() : "-" + std::to_string(number)) + ".syx";
      const std::string file = place.empty() ? name : (place / name).string();
      const int error = WriteNewFile(file, bytes);
      if (error == 0) {
        savedAt = file;
        return FileResult::Done();
      }
      last = FileResult::Failed(FileStep::Save, file, error);
      if (error != EEXIST) break;
    }
  }
  return last;
}

}  // namespace telvano
