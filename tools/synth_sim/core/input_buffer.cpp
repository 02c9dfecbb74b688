#include "synth_sim/core/input_buffer.h"

#include <algorithm>

namespace telvano::synth_sim {
namespace {

constexpr std::int64_t kUnit = 1'000'000'000;  // one byte in level units

}  // namespace

InputBuffer::InputBuffer(std::size_t capacity, std::uint32_t bytes_per_second)
    : capacity_(static_cast<std::int64_t>(std::max<std::size_t>(capacity, 1)) * kUnit),
      rate_(std::max<std::int64_t>(bytes_per_second, 1)) {}

void InputBuffer::drain_until(std::int64_t at_ns) {
  if (!started_) {
    started_ = true;
    last_ns_ = at_ns;
    return;
  }
  // A clock read twice can tie; it never goes back, but a caller's might.
  const std::int64_t elapsed = std::max<std::int64_t>(at_ns - last_ns_, 0);
  last_ns_ = std::max(last_ns_, at_ns);
  // Compared before multiplying: a long silence times a fast rate would
  // overflow, and empties the buffer anyway.
  if (elapsed >= level_ / rate_ + 1) {
    level_ = 0;
  } else {
    level_ -= elapsed * rate_;
  }
}

std::span<const std::uint8_t> InputBuffer::pass(std::span<const std::uint8_t> bytes, std::int64_t at_ns) {
  if (bytes.empty()) return bytes;
  drain_until(at_ns);
  const auto room = static_cast<std::size_t>((capacity_ - level_) / kUnit);
  const std::size_t taken = std::min(room, bytes.size());
  level_ += static_cast<std::int64_t>(taken) * kUnit;
  dropped_ += bytes.size() - taken;
  return bytes.first(taken);
}

std::size_t InputBuffer::take_dropped() {
  const std::size_t n = dropped_;
  dropped_ = 0;
  return n;
}

}  // namespace telvano::synth_sim
