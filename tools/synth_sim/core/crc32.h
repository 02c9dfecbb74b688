#pragma once

#include <cstdint>
#include <span>

namespace telvano::synth_sim {

// CRC-32 as zlib and zip compute it, so a reported checksum can be checked
// against a file with any crc32 tool.
class Crc32 {
 public:
  void update(std::span<const std::uint8_t> bytes);
  std::uint32_t value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace telvano::synth_sim
