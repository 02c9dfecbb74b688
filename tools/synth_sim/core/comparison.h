#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace telvano::synth_sim {

struct Comparison {
  bool match = true;
  // The first byte that differs, or the first byte present in only one of
  // them when one is a prefix of the other.
  std::size_t offset = 0;
  std::size_t received = 0;
  std::size_t expected = 0;
};

Comparison compare_bytes(std::span<const std::uint8_t> received, std::span<const std::uint8_t> expected);

// "compare: match" or "compare: differ at OFFSET received=N expected=M".
std::string format_comparison(const Comparison& c);

}  // namespace telvano::synth_sim
