#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "synth_sim/core/block_gate.h"
#include "synth_sim/core/stream_stats.h"

namespace telvano::synth_sim {

// Collects one memory write from the tool: everything that arrives until the
// line has been quiet for the idle time.
class WriteReceiver {
 public:
  // expected: the file to compare with, if any; save_path: where to keep the
  // bytes, if anywhere; min_gap_ns: a slow instrument's least gap between
  // blocks, if it is one; keep_bytes: hand the bytes over with the report
  // (for a memory to store).
  WriteReceiver(std::optional<std::vector<std::uint8_t>> expected, std::string save_path,
                std::optional<std::int64_t> min_gap_ns, bool keep_bytes = false);

  void add(std::span<const std::uint8_t> bytes, std::int64_t at_ns);
  // Bytes of this write that arrived but found no room in the instrument's
  // input buffer: the line was busy all the same, and they are counted.
  void add_overrun(std::size_t count, std::int64_t at_ns);
  // Lost blocks count too: the line was busy, and their count is reported.
  bool pending() const { return arrived_; }
  std::int64_t last_arrival_ns() const { return last_ns_; }

  struct Report {
    std::vector<std::string> lines;
    bool differed = false;
    std::vector<std::uint8_t> bytes;  // with keep_bytes
  };
  // Ends the write: its report lines, then a fresh start.
  Report finish();

 private:
  std::optional<std::vector<std::uint8_t>> expected_;
  std::string save_path_;
  std::optional<BlockGate> gate_;
  const bool keep_bytes_;
  std::size_t overrun_ = 0;
  bool arrived_ = false;
  StreamStats stats_;
  std::vector<std::uint8_t> bytes_;
  std::int64_t last_ns_ = 0;
};

}  // namespace telvano::synth_sim
