#pragma once

// The baseline of a capture: the same stream read by a plain `cat` of the
// pseudo-terminal into a file, after `stty raw -echo` on it, as someone
// without the tool would take a dump. Its CPU time comes from the child's
// own resource usage.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench_support.h"

namespace telvano {

namespace bench {

class CatReader {
 public:
  CatReader(const std::string& port, const std::filesystem::path& out);
  ~CatReader();
  CatReader(const CatReader&) = delete;
  CatReader& operator=(const CatReader&) = delete;

  bool started() const { return pid_ > 0; }
  // What has reached the file so far.
  std::uintmax_t bytes() const;
  // Ends cat and returns the CPU time it (and the stty it ran first) used.
  CpuUse stop();

 private:
  pid_t pid_ = -1;
  std::filesystem::path out_;
  bool stopped_ = false;
  CpuUse used_;
};

}  // namespace bench

}  // namespace telvano
