/*
 * Loops over write(), stepping past the bytes each call took, so a short count just means another
 * round; an empty span makes no call.
 */
#include "files/posix/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace telvano {

int WriteAll(int fd, std::span<const uint8_t> bytes) {
  const uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace telvano
