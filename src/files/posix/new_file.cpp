/*
 * Makes files that must not exist yet, checks folders for them and gives the local time.
 */
#include "files/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/posix/write_all.h"

namespace telvano {

int WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  // O_EXCL fails with EEXIST even on a dangling link, so the unlinks below remove only a file made
  // here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  if (const int error = WriteAll(fd, bytes); error != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return error;
  }
  const int synced = fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 || synced != 0) {
    // The sync's error came first and wins over one from close.
    const int error = synced != 0 ? synced : errno;
    ::unlink(path.c_str());
    return error;
  }
  return 0;
}

int CheckFolderTakesNewFiles(const std::string& folder) {
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0) return errno;
  if (!S_ISDIR(dir.st_mode)) return ENOTDIR;
  // Adding a name to a folder takes both write and search permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

}  // namespace telvano
