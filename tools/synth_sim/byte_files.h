#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvano::synth_sim {

std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path);

// Replaces the file, through a temporary name, so a reader that sees the
// report line never finds it half written.
bool write_bytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace telvano::synth_sim
