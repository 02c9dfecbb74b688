/*
 * Finds where two byte runs first differ and words the result as one report line, keeping both
 * lengths to show a run cut short.
 */
#include "synth_sim/core/comparison.h"

#include <algorithm>

namespace telvano::synth_sim {

Comparison compare_bytes(std::span<const std::uint8_t> received, std::span<const std::uint8_t> expected) {
  Comparison c;
  c.received = received.size();
  c.expected = expected.size();
  // Given both ends, mismatch stops at the shorter run: {1,2} against {1,2,3} gives offset 2 and
  // no match.
  const auto [r, e] = std::mismatch(received.begin(), received.end(), expected.begin(), expected.end());
  c.offset = static_cast<std::size_t>(r - received.begin());
  c.match = r == received.end() && e == expected.end();
  return c;
}

std::string format_comparison(const Comparison& c) {
  if (c.match) return "compare: match";
  return "compare: differ at " + std::to_string(c.offset) + " received=" + std::to_string(c.received) +
         " expected=" + std::to_string(c.expected);
}

}  // namespace telvano::synth_sim
