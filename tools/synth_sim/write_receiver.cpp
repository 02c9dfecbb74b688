#include "write_receiver.h"

#include <cstdio>

#include "byte_files.h"
#include "synth_sim/core/comparison.h"

namespace synth_sim {

WriteReceiver::WriteReceiver(std::optional<std::vector<std::uint8_t>> expected, std::string save_path)
    : expected_(std::move(expected)), save_path_(std::move(save_path)) {}

void WriteReceiver::add(std::span<const std::uint8_t> bytes, std::int64_t at_ns) {
  if (bytes.empty()) return;
  stats_.add(bytes, at_ns);
  last_ns_ = at_ns;
  if (expected_ || !save_path_.empty()) bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

WriteReceiver::Report WriteReceiver::finish() {
  Report report;
  // The file first, so whoever reads the report line finds it complete.
  if (!save_path_.empty() && !write_bytes(save_path_, bytes_))
    std::fprintf(stderr, "synth-sim: cannot write %s\n", save_path_.c_str());
  report.lines.push_back(format_stats("received", stats_));
  if (expected_) {
    const Comparison c = compare_bytes(bytes_, *expected_);
    report.lines.push_back(format_comparison(c));
    report.differed = !c.match;
  }
  stats_ = StreamStats();
  bytes_.clear();
  return report;
}

}  // namespace synth_sim
