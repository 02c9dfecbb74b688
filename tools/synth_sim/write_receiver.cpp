#include "write_receiver.h"

#include <cstdio>

#include "byte_files.h"
#include "synth_sim/core/comparison.h"

namespace telvano::synth_sim {

WriteReceiver::WriteReceiver(std::optional<std::vector<std::uint8_t>> expected, std::string save_path,
                             std::optional<std::int64_t> min_gap_ns)
    : expected_(std::move(expected)), save_path_(std::move(save_path)) {
  if (min_gap_ns) gate_.emplace(*min_gap_ns);
}

void WriteReceiver::add(std::span<const std::uint8_t> line_bytes, std::int64_t at_ns) {
  if (line_bytes.empty()) return;
  arrived_ = true;
  last_ns_ = at_ns;
  std::vector<std::uint8_t> kept;
  std::span<const std::uint8_t> bytes = line_bytes;
  if (gate_) {
    kept = gate_->pass(line_bytes, at_ns);
    bytes = kept;
  }
  stats_.add(bytes, at_ns);
  if (expected_ || !save_path_.empty()) bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

WriteReceiver::Report WriteReceiver::finish() {
  Report report;
  // The file first, so whoever reads the report line finds it complete.
  if (!save_path_.empty() && !write_bytes(save_path_, bytes_))
    std::fprintf(stderr, "synth-sim: cannot write %s\n", save_path_.c_str());
  report.lines.push_back(format_stats("received", stats_));
  if (gate_) report.lines.push_back("dropped: blocks=" + std::to_string(gate_->take_dropped()));
  if (expected_) {
    const Comparison c = compare_bytes(bytes_, *expected_);
    report.lines.push_back(format_comparison(c));
    report.differed = !c.match;
  }
  stats_ = StreamStats();
  bytes_.clear();
  arrived_ = false;
  return report;
}

}  // namespace telvano::synth_sim
