#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "synth_sim/core/stream_stats.h"

namespace synth_sim {

// Collects one memory write from the tool: everything that arrives until the
// line has been quiet for the idle time.
class WriteReceiver {
 public:
  // expected: the file to compare with, if any; save_path: where to keep the
  // bytes, if anywhere.
  WriteReceiver(std::optional<std::vector<std::uint8_t>> expected, std::string save_path);

  void add(std::span<const std::uint8_t> bytes, std::int64_t at_ns);
  bool pending() const { return !stats_.empty(); }
  std::int64_t last_arrival_ns() const { return last_ns_; }

  struct Report {
    std::vector<std::string> lines;
    bool differed = false;
  };
  // Ends the write: its report lines, then a fresh start.
  Report finish();

 private:
  std::optional<std::vector<std::uint8_t>> expected_;
  std::string save_path_;
  StreamStats stats_;
  std::vector<std::uint8_t> bytes_;
  std::int64_t last_ns_ = 0;
};

}  // namespace synth_sim
