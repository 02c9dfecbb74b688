#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace telvano::synth_sim {

// What a slow instrument takes from the line: while it stores a block it
// cannot take the next, so a block whose F0 comes less than the minimum gap
// after the previous block's F7 is lost whole. "Previous" is the last block
// on the line, kept or lost: the time is the line's, as the tool sees it.
// Times are nanoseconds on any steady clock; all bytes of one call count as
// arriving together.
class BlockGate {
 public:
  explicit BlockGate(std::int64_t min_gap_ns) : min_gap_ns_(min_gap_ns) {}

  // The bytes that get through, in order. Real-time bytes (F8..FF) always
  // do, even inside a lost block: they are messages of their own. A lost
  // block that never reaches its F7 is lost too, but not counted.
  std::vector<std::uint8_t> pass(std::span<const std::uint8_t> bytes, std::int64_t at_ns);

  // Complete blocks lost since the last call.
  std::size_t take_dropped();

 private:
  const std::int64_t min_gap_ns_;
  std::optional<std::int64_t> last_end_ns_;
  bool in_block_ = false;
  bool dropping_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace telvano::synth_sim
