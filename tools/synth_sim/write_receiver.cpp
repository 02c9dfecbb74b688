/*
 * Arriving chunks go through the optional gate, and what it passes is counted and, if needed,
 * buffered. The caller watches pending() and last_arrival_ns() to decide when the write is over,
 * then calls finish(), which saves, compares and reports before resetting for the next write.
 */
#include "write_receiver.h"

#include <cstdio>

#include "byte_files.h"
#include "synth_sim/core/comparison.h"

namespace telvano::synth_sim {

WriteReceiver::WriteReceiver(std::optional<std::vector<std::uint8_t>> expected, std::string save_path,
                             std::optional<std::int64_t> min_gap_ns, bool keep_bytes)
    : expected_(std::move(expected)), save_path_(std::move(save_path)), keep_bytes_(keep_bytes) {
  if (min_gap_ns) gate_.emplace(*min_gap_ns);
}

void WriteReceiver::add(std::span<const std::uint8_t> line_bytes, std::int64_t at_ns) {
  if (line_bytes.empty()) return;
  arrived_ = true;
  last_ns_ = at_ns;
  std::vector<std::uint8_t> kept;
  std::span<const std::uint8_t> bytes = line_bytes;
  if (gate_) {
    // The span views kept, so kept is declared outside this block to outlive it.
    kept = gate_->pass(line_bytes, at_ns);
    bytes = kept;
  }
  stats_.add(bytes, at_ns);
  // Buffered only when something will use the bytes; otherwise a long write costs no memory here.
  if (expected_ || !save_path_.empty() || keep_bytes_) bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void WriteReceiver::add_overrun(std::size_t count, std::int64_t at_ns) {
  if (count == 0) return;
  arrived_ = true;
  last_ns_ = at_ns;
  overrun_ += count;
}

WriteReceiver::Report WriteReceiver::finish() {
  // A failed save goes to stderr only; the report and differed are unaffected.
  Report report;
  // The file first, so whoever reads the report line finds it complete.
  if (!save_path_.empty() && !write_bytes(save_path_, bytes_))
    std::fprintf(stderr, "synth-sim: cannot write %s\n", save_path_.c_str());
  report.lines.push_back(format_stats("received", stats_));
  if (gate_) report.lines.push_back("dropped: blocks=" + std::to_string(gate_->take_dropped()));
  if (overrun_ > 0) report.lines.push_back("overrun: dropped=" + std::to_string(overrun_));
  if (expected_) {
    const Comparison c = compare_bytes(bytes_, *expected_);
    report.lines.push_back(format_comparison(c));
    report.differed = !c.match;
  }
  // Must follow the save and the comparison, which both read bytes_; the clear() below makes the
  // moved-from vector reliably empty.
  if (keep_bytes_) report.bytes = std::move(bytes_);
  stats_ = StreamStats();
  bytes_.clear();
  overrun_ = 0;
  arrived_ = false;
  return report;
}

}  // namespace telvano::synth_sim
