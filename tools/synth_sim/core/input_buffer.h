#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace telvano::synth_sim {

// An instrument's small input buffer: bytes from the line go in while there
// is room, the instrument takes them out at its own steady pace, and what
// arrives while the buffer is full is lost. A computer that writes in bursts
// faster than that pace overruns it, however slow its average rate.
//
// Times are nanoseconds on any steady clock; all bytes of one call count as
// arriving together, as the bytes of one read from a pseudo-terminal do.
// The level is kept in exact integers (bytes times 1e9, drained by the rate
// each nanosecond), so a byte fits exactly when the buffer has emptied
// enough for it, with no rounding drift over a long write.
class InputBuffer {
 public:
  // capacity: bytes it holds (at least 1); bytes_per_second: how fast the
  // instrument empties it (at least 1).
  InputBuffer(std::size_t capacity, std::uint32_t bytes_per_second);

  // The bytes that found room: the first ones; the rest are lost.
  std::span<const std::uint8_t> pass(std::span<const std::uint8_t> bytes, std::int64_t at_ns);

  // Bytes lost since the last call.
  std::size_t take_dropped();

 private:
  void drain_until(std::int64_t at_ns);

  const std::int64_t capacity_;  // in bytes * 1e9
  const std::int64_t rate_;      // bytes per second = (bytes * 1e9) per ns
  std::int64_t level_ = 0;       // in bytes * 1e9
  std::int64_t last_ns_ = 0;
  bool started_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace telvano::synth_sim
