#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "synth_sim/core/dump_plan.h"

namespace telvano::synth_sim {

// What the pacer needs from the outside world; tests give it a fake clock.
struct PacerIo {
  // Now, in nanoseconds on a steady clock.
  std::function<std::int64_t()> now_ns;
  // Sleeps until the given time; false when the dump is to stop.
  std::function<bool(std::int64_t)> wait_until_ns;
  // Takes bytes off the pacer's hands (sent or dropped) and says how many;
  // 0 means none could be taken yet, and the pacer will offer them again.
  std::function<std::size_t(std::span<const std::uint8_t>)> deliver;
};

// Sends the plan's bytes no earlier than start_ns + their due time, in
// writes of at most max_write bytes. Each byte's time comes from the start,
// not from the previous write, so late wake-ups and slow writes do not add
// up over a long dump: the pacer catches up instead. Returns false when
// stopped early.
bool pace(const Plan& plan, std::int64_t start_ns, std::size_t max_write, const PacerIo& io);

}  // namespace telvano::synth_sim
