#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "files/posix/write_all.h"

namespace telvano {

namespace {

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// As many links in a row as Linux follows before it gives up with ELOOP.
constexpr int kMaxLinksFollowed = 40;

// The file that a save really replaces: the end of a chain of symbolic
// links, so that the rename does not turn the link itself into a plain file.
// The chain is followed one link at a time rather than by realpath(), because
// a link whose file is not there yet must lead to where that file is to be
// made. Returns 0, or the errno of a link that cannot be read or of a chain
// that never ends (a loop), which has no file to replace.
int ResolveTarget(const std::string& path, std::string& target) {
  target = path;
  for (int followed = 0;; ++followed) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (followed == kMaxLinksFollowed) return ELOOP;
    char next[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), next, sizeof next);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == sizeof next) return ENAMETOOLONG;
    const std::string points(next, static_cast<std::size_t>(length));
    // A relative link counts from the folder that holds it.
    target = !points.empty() && points.front() == '/' ? points : FolderOf(target) + "/" + points;
  }
}

// Opens a new file beside the target under a name nobody else uses. The name
// is short, so that a target whose name is already near the limit of its
// file system still gets a temporary file.
int CreateTemporary(const std::string& folder, mode_t mode, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "/.telvano-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// After the rename the new contents are already in place; making the folder
// entry durable as well is worth a try, but its failure cannot be undone and
// changes nothing the user could act on.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int Replace(const std::string& path, std::span<const uint8_t> bytes) {
  std::string target;
  if (int error = ResolveTarget(path, target); error != 0) return error;
  const std::string folder = FolderOf(target);

  struct stat old {};
  const bool keepMode = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  std::string temporary;
  int fd = CreateTemporary(folder, 0666, temporary);
  if (fd < 0) return errno;

  int error = 0;
  // The create applied the umask; an existing file keeps its own bits.
  if (keepMode && fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;

  if (error != 0) {
    unlink(temporary.c_str());
    return error;
  }
  SyncFolder(folder);
  return 0;
}

}  // namespace

FileResult ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes) {
  const int error = Replace(path, bytes);
  if (error != 0) return FileResult::Failed(FileStep::Save, path, error);
  return FileResult::Done();
}

}  // namespace telvano
