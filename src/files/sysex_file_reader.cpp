/*
 * Loads a file by open(), measure() and readInto(), in that order. When open() learned a size
 * above 0, measure() returns at once and readInto() reads from the file. When the size was 0,
 * measure() collects the bytes in measured_ and readInto() copies them from there, as the file has
 * already been read past them. An error met while measuring waits in measureError_ until
 * readInto() reports it.
 */
#include "files/sysex_file_reader.h"

#include <algorithm>
#include <cerrno>

namespace telvano {

FileResult SysExFileReader::open(const std::string& path) {
  file_.close();
  path_ = path;
  length_ = 0;
  measured_.clear();
  readWhileMeasuring_ = false;
  measureError_ = 0;
  FileKind kind = FileKind::Missing;
  std::uint64_t size = 0;
  if (const int error = file_.open(path, kind, size); error != 0) {
    return FileResult::Failed(FileStep::Open, path, error);
  }
  if (kind != FileKind::Regular) {
    file_.close();
    // A folder has its own error text; a device or a pipe has none.
    if (kind == FileKind::Folder) return FileResult::Failed(FileStep::Open, path, EISDIR);
    return FileResult::Refused(FileStep::Open, path, FileCause::NotRegular);
  }
  length_ = static_cast<std::size_t>(size);
  return FileResult::Done();
}

FileResult SysExFileReader::measure(std::size_t limit) {
  if (length_ > 0) return FileResult::Done();
  readWhileMeasuring_ = true;
  constexpr std::size_t kStep = 64 * 1024;
  while (measured_.size() < limit) {
    const std::size_t had = measured_.size();
    // Grows by up to 64 KiB for the read, then is cut back to what arrived: with had 65536, limit
    // 100000 and 1000 bytes read, the size goes to 100000 and then to 66536.
    measured_.resize(std::min(limit, had + kStep));
    int error = 0;
    const long long got = file_.read(measured_.data() + had, measured_.size() - had, error);
    measured_.resize(had + static_cast<std::size_t>(std::max<long long>(got, 0)));
    if (got == 0) break;
    if (got < 0) {
      // Its length is unknown, and so it cannot be refused as too long or
      // empty: the read's failure is what the user hears of, when reading.
      measureError_ = error;
      length_ = measured_.size();
      return FileResult::Done();
    }
  }
  length_ = measured_.size();
  if (length_ == 0) return FileResult::Refused(FileStep::Load, path_, FileCause::Empty);
  return FileResult::Done();
}

FileResult SysExFileReader::readInto(uint8_t* buffer, std::size_t& got) {
  got = 0;
  if (readWhileMeasuring_) {
    // Tested before the copy, so the bytes collected ahead of the failure never reach the caller's
    // buffer.
    if (measureError_ != 0) return FileResult::Failed(FileStep::Read, path_, measureError_);
    std::copy(measured_.begin(), measured_.end(), buffer);
    got = measured_.size();
    return FileResult::Done();
  }
  while (got < length_) {
    int error = 0;
    const long long n = file_.read(buffer + got, length_ - got, error);
    if (n < 0) return FileResult::Failed(FileStep::Read, path_, error);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return FileResult::Done();
}

}  // namespace telvano
