#include "files/sysex_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace telvano {

SysExFileReader::~SysExFileReader() { close(); }

void SysExFileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileResult SysExFileReader::open(const std::string& path) {
  close();
  path_ = path;
  length_ = 0;
  measured_.clear();
  readWhileMeasuring_ = false;
  measureError_ = 0;
  // O_NONBLOCK keeps the open of a pipe from hanging; it changes nothing for
  // a regular file.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return FileResult::Failed(FileStep::Open, path, errno);
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    const int error = errno;
    close();
    return FileResult::Failed(FileStep::Open, path, error);
  }
  if (!S_ISREG(st.st_mode)) {
    close();
    // A folder has its own error text; a device or a pipe has none.
    if (S_ISDIR(st.st_mode)) return FileResult::Failed(FileStep::Open, path, EISDIR);
    return FileResult::Refused(FileStep::Open, path, FileCause::NotRegular);
  }
  length_ = static_cast<std::size_t>(st.st_size);
  return FileResult::Done();
}

FileResult SysExFileReader::measure(std::size_t limit) {
  if (length_ > 0) return FileResult::Done();
  readWhileMeasuring_ = true;
  constexpr std::size_t kStep = 64 * 1024;
  while (measured_.size() < limit) {
    const std::size_t had = measured_.size();
    measured_.resize(std::min(limit, had + kStep));
    const ssize_t got = read(fd_, measured_.data() + had, measured_.size() - had);
    const int error = errno;
    measured_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) break;
    if (got < 0 && error != EINTR) {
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
    if (measureError_ != 0) return FileResult::Failed(FileStep::Read, path_, measureError_);
    std::copy(measured_.begin(), measured_.end(), buffer);
    got = measured_.size();
    return FileResult::Done();
  }
  while (got < length_) {
    const ssize_t n = read(fd_, buffer + got, length_ - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileResult::Failed(FileStep::Read, path_, errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return FileResult::Done();
}

}  // namespace telvano
