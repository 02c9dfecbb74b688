#pragma once

// The command line's capture as a benchmark sees it: `telvano-cli dump`
// started as a child process on the pseudo-terminal, writing the dump to a
// file, its messages and progress to another. Its CPU time and its peak
// memory come from the child's own resource usage when it has ended, so they
// cover its whole life, as cat's do.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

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
  // Whether it has ended by itself (looked at without waiting).
  bool ended();
  // Waits up to `seconds` for it to end by itself; then ends it with SIGINT,
  // as Ctrl-C would, and after two more seconds with SIGKILL.
  void finish(double seconds);

  bool endedByItself() const { return endedByItself_; }
  int exitStatus() const { return exitStatus_; }  // -signal when killed
  const CpuUse& cpu() const { return cpu_; }
  long maxRssKb() const { return maxRssKb_; }

 private:
  bool reap(bool wait);

  pid_t pid_ = -1;
  bool reaped_ = false;
  bool endedByItself_ = false;
  int exitStatus_ = 0;
  CpuUse cpu_;
  long maxRssKb_ = 0;
};

}  // namespace bench
