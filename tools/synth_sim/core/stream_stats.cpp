/*
 * Keeps running figures over timed chunks of bytes and turns them into one report line. The
 * open-block state survives between calls to add(), so a message split across two chunks still
 * counts once, and the times and rates are worked out only when asked for.
 */
#include "synth_sim/core/stream_stats.h"

#include <cstdio>

namespace telvano::synth_sim {

void StreamStats::add(std::span<const std::uint8_t> bytes, std::int64_t at_ns) {
  if (bytes.empty()) return;
  if (bytes_ == 0) {
    first_ns_ = at_ns;
  } else if (at_ns - last_ns_ > max_gap_ns_) {
    max_gap_ns_ = at_ns - last_ns_;
  }
  last_ns_ = at_ns;
  bytes_ += bytes.size();
  crc_.update(bytes);
  for (std::uint8_t b : bytes) {
    if (b >= 0xF8) continue;  // real-time: allowed anywhere, changes nothing
    if (b == 0xF0) {
      in_block_ = true;
    } else if (b == 0xF7) {
      // F7 counts only while a block is open: F0 43 90 F7 adds nothing, because 90 has already
      // ended it.
      if (in_block_) ++blocks_;
      in_block_ = false;
    } else if (b >= 0x80) {
      in_block_ = false;
    }
  }
}

double StreamStats::seconds() const { return static_cast<double>(last_ns_ - first_ns_) / 1e9; }

double StreamStats::rate() const {
  const double s = seconds();
  // 101 bytes over 1 s report 100. With no bytes the time is 0, so bytes_ - 1 cannot wrap.
  return s > 0 ? static_cast<double>(bytes_ - 1) / s : 0.0;
}

double StreamStats::max_gap_ms() const { return static_cast<double>(max_gap_ns_) / 1e6; }

std::string format_stats(std::string_view label, const StreamStats& stats, std::string_view extra) {
  char buf[256];
  std::snprintf(buf, sizeof buf, ": bytes=%zu blocks=%zu checksum=%08x seconds=%.6f rate=%.0f max_gap_ms=%.3f",
                stats.bytes(), stats.blocks(), static_cast<unsigned>(stats.checksum()), stats.seconds(),
                stats.rate(), stats.max_gap_ms());
  std::string line(label);
  line += buf;
  line += extra;
  return line;
}

}  // namespace telvano::synth_sim
