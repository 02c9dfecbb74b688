#include "synth_sim/core/block_gate.h"

namespace telvano::synth_sim {

std::vector<std::uint8_t> BlockGate::pass(std::span<const std::uint8_t> bytes, std::int64_t at_ns) {
  std::vector<std::uint8_t> kept;
  kept.reserve(bytes.size());
  for (std::uint8_t b : bytes) {
    if (b >= 0xF8) {
      kept.push_back(b);
      continue;
    }
    if (b == 0xF0) {
      // A second F0 abandons the block before it, as StreamStats counts it.
      in_block_ = true;
      dropping_ = last_end_ns_ && at_ns - *last_end_ns_ < min_gap_ns_;
    } else if (b == 0xF7 && in_block_) {
      last_end_ns_ = at_ns;
      in_block_ = false;
      if (dropping_) {
        dropping_ = false;
        ++dropped_;
        continue;
      }
    } else if (b >= 0x80 && in_block_) {
      // Any other status byte ends the block unfinished and is a message of
      // its own, which the instrument hears again.
      in_block_ = false;
      dropping_ = false;
    }
    if (!dropping_) kept.push_back(b);
  }
  return kept;
}

std::size_t BlockGate::take_dropped() {
  const std::size_t n = dropped_;
  dropped_ = 0;
  return n;
}

}  // namespace telvano::synth_sim
