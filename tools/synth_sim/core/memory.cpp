/*
 * Splits a write into whole SysEx blocks and lets them replace the stored memory, flipping one bit
 * of a chosen block on the way. Protection, or a write with no whole block, leaves the old
 * contents alone.
 */
#include "synth_sim/core/memory.h"

namespace telvano::synth_sim {

std::vector<Block> complete_blocks(std::span<const std::uint8_t> bytes) {
  std::vector<Block> blocks;
  std::optional<Block> open;
  for (std::uint8_t b : bytes) {
    if (b >= 0xF8) continue;
    if (b == 0xF0) {
      open.emplace(1, b);
    } else if (b == 0xF7) {
      if (open) {
        open->push_back(b);
        blocks.push_back(std::move(*open));
        open.reset();
      }
    } else if (b >= 0x80) {
      open.reset();
    } else if (open) {
      open->push_back(b);
    }
  }
  return blocks;
}

std::optional<std::size_t> bend_offset(std::size_t block_size) {
  if (block_size < 6) return std::nullopt;
  return block_size / 2;
}

std::size_t Memory::bytes() const {
  std::size_t n = 0;
  for (const auto& b : blocks_) n += b.size();
  return n;
}

std::vector<std::string> Memory::store(std::span<const std::uint8_t> write) {
  if (settings_.protect) return {"memory: protected, write ignored"};
  std::vector<Block> blocks = complete_blocks(write);
  if (blocks.empty()) return {"memory: no complete block, nothing stored"};
  std::vector<std::string> lines;
  if (const auto n = settings_.bend_block) {
    const std::string which = "block " + std::to_string(*n);
    // Checked before *n - 1 is used as an index, as a write may hold fewer blocks than the setting
    // names.
    if (*n == 0 || *n > blocks.size()) {
      lines.push_back("memory: no " + which + " to bend");
    } else if (const auto at = bend_offset(blocks[*n - 1].size())) {
      // The byte is below 0x80 and stays so with bit 0 flipped (0x40 becomes 0x41), so the block
      // remains well formed.
      blocks[*n - 1][*at] ^= 0x01;
      lines.push_back("memory: bent " + which + " at offset " + std::to_string(*at));
    } else {
      lines.push_back("memory: " + which + " too short to bend");
    }
  }
  // Replaced before the report line is built, because bytes() counts what is stored.
  blocks_ = std::move(blocks);
  lines.push_back("memory: blocks=" + std::to_string(blocks_.size()) + " bytes=" + std::to_string(bytes()));
  return lines;
}

}  // namespace telvano::synth_sim
