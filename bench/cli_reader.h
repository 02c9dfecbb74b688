#pragma once

// The command line's capture as a benchmark sees it: `telvano-cli dump`
// started as a child process on the pseudo-terminal, writing the dump to a
// file, its messages and progress to another. Its CPU time comes from the
// child's own resource usage when it has ended, so it covers its whole life,
// as cat's does. Its peak memory is the VmHWM of its image, read while it
// runs: the ru_maxrss that wait4 gives would be the benchmark's own (a
// spawned child starts in its parent's memory, and Linux keeps that peak
// across the exec).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

namespace telvano {

namespace bench {

// Where the benches find telvano-cli: TELVANO_CLI, else the path the build
// gave them, else "" (not built).
std::string CliPath();

class CliReader {
 public:
  // `out` receives the dump (-o), `messages` what it prints on stderr.
  CliReader(const std::string& program, const std::vector<std::string>& options,
            const std::filesystem::path& out, const std::filesystem::path& messages);
  ~CliReader();
  CliReader(const CliReader&) = delete;
  CliReader& operator=(const CliReader&) = delete;

  bool started() const { return pid_ > 0; }
  // Whether it has ended by itself (looked at without waiting); while it has
  // not, reads its peak memory so far.
  bool ended();
  // Waits up to `seconds` for it to end by itself; then ends it with SIGINT,
  // as Ctrl-C would, and after two more seconds with SIGKILL.
  void finish(double seconds);

  bool endedByItself() const { return endedByItself_; }
  int exitStatus() const { return exitStatus_; }  // -signal when killed
  const CpuUse& cpu() const { return cpu_; }
  // VmHWM at the last look before it ended, in KiB.
  long peakRssKb() const { return peakRssKb_; }

 private:
  bool reap(bool wait);
  void readPeak();

  pid_t pid_ = -1;
  bool reaped_ = false;
  bool endedByItself_ = false;
  int exitStatus_ = 0;
  CpuUse cpu_;
  long peakRssKb_ = 0;
};

}  // namespace bench

}  // namespace telvano
