#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_kind.h"

namespace telvano {

// A file opened for reading by its UTF-8 name, closed when the object goes.
// Errors are errno values on every system, so that FileResult has one shape.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() { close(); }

  // 0, or the errno of a failed open. The open never waits (on a pipe, say)
  // and never opens a device that only a name rule tells (see KindOfFile):
  // then it succeeds with `kind` Other and nothing open. `size` is the
  // length of a regular file.
  int open(const std::string& path, FileKind& kind, std::uint64_t& size);

  // Up to `size` bytes: the count read (0 at the end), or -1 with `error`
  // set. An interrupted read is tried again here.
  long long read(std::uint8_t* into, std::size_t size, int& error);

  bool isOpen() const { return handle_ != kClosed; }
  void close();

 private:
  // A file descriptor on Linux, a HANDLE on Windows.
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;
};

}  // namespace telvano
