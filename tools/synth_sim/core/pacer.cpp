#include "synth_sim/core/pacer.h"

#include <algorithm>

namespace telvano::synth_sim {

bool pace(const Plan& plan, std::int64_t start_ns, std::size_t max_write, const PacerIo& io) {
  const std::size_t total = plan.bytes.size();
  max_write = std::max<std::size_t>(max_write, 1);
  std::size_t next = 0;
  while (next < total) {
    const std::int64_t elapsed = io.now_ns() - start_ns;
    if (plan.due_ns[next] > elapsed) {
      if (!io.wait_until_ns(start_ns + plan.due_ns[next])) return false;
      continue;
    }
    std::size_t end = next;
    while (end < total && end - next < max_write && plan.due_ns[end] <= elapsed) ++end;
    const std::size_t taken =
        std::min(io.deliver(std::span(plan.bytes).subspan(next, end - next)), end - next);
    next += taken;
    // Nothing taken: the deliverer has already waited a little; only check
    // for a stop before offering the bytes again.
    if (taken == 0 && !io.wait_until_ns(io.now_ns())) return false;
  }
  return true;
}

}  // namespace telvano::synth_sim
