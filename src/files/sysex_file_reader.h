#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_result.h"
#include "files/read_only_file.h"

namespace telvano {

// A SysEx file on its way in. Loading judges a file before it touches the
// buffer the bytes go to, so it comes in three steps: open (only a regular
// file is taken), measure (its length, against the caller's limit), read.
// The file is closed when the reader goes.
class SysExFileReader {
 public:
  SysExFileReader() = default;
  SysExFileReader(const SysExFileReader&) = delete;
  SysExFileReader& operator=(const SysExFileReader&) = delete;
  ~SysExFileReader() = default;

  // Anything but a regular file (a folder, a device, a pipe) has no length
  // to test against a limit and is refused. Opening never waits on a pipe.
  FileResult open(const std::string& path);

  // The file's length. A size of 0 may be no size at all (the files of
  // /proc): such a file is read to its end here, but never past `limit`
  // bytes, so that a caller who passes its own limit plus one sees a file
  // that is too long as too long. A file with no bytes is refused (Load).
  FileResult measure(std::size_t limit);
  std::size_t length() const { return length_; }

  // Reads the measured length into `buffer`, which has room for it. Stops
  // early only at the end of a file that shrank meanwhile; `got` says how
  // many bytes arrived. A read that fails (Read) leaves half a file in the
  // buffer, which the caller must not use.
  FileResult readInto(uint8_t* buffer, std::size_t& got);

 private:
  std::string path_;
  ReadOnlyFile file_;
  std::size_t length_ = 0;
  // The bytes of a file that had to be read to learn its length.
  std::vector<uint8_t> measured_;
  bool readWhileMeasuring_ = false;
  int measureError_ = 0;  // a read of those bytes failed
};

}  // namespace telvano
