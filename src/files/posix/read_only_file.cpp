/*
 * Opens first and asks the kind of the open descriptor, so kind and size describe the very file
 * that read() takes from.
 */
#include "files/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace telvano {

int ReadOnlyFile::open(const std::string& path, FileKind& kind, std::uint64_t& size) {
  close();
  kind = FileKind::Missing;
  size = 0;
  // O_NONBLOCK keeps the open of a pipe from hanging; it changes nothing for
  // a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error;
  }
  // A folder or device is held open too, with size 0 and result 0: the caller has to look at the
  // kind.
  handle_ = fd;
  if (S_ISREG(st.st_mode)) {
    kind = FileKind::Regular;
    size = static_cast<std::uint64_t>(st.st_size);
  } else {
    kind = S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
  }
  return 0;
}

long long ReadOnlyFile::read(std::uint8_t* into, std::size_t size, int& error) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), into, size);
    // May be fewer bytes than asked for; 0 is the end of the file.
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error = errno;
    return -1;
  }
}

void ReadOnlyFile::close() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  // Makes a second close do nothing.
  handle_ = kClosed;
}

}  // namespace telvano
