#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvano::synth_sim {

using Block = std::vector<std::uint8_t>;

// The complete F0..F7 blocks in a stretch of bytes, in order, as an
// instrument parses them: real-time bytes (F8..FF) inside a block are
// messages of their own and not part of it; any other status byte, a second
// F0 too, ends a block unfinished, and an unfinished block is no block.
std::vector<Block> complete_blocks(std::span<const std::uint8_t> bytes);

// Where a block stored under a checksum error gets its wrong byte: the
// middle one, away from F0 and a 3-byte header at the front and a checksum
// and F7 at the end, so the difference shows in the data. nullopt for a
// block too short to have such a byte (under 6 bytes).
std::optional<std::size_t> bend_offset(std::size_t block_size);

// The instrument's memory, as SysEx blocks: what it sends when asked, and
// what a write from the tool replaces.
class Memory {
 public:
  struct Settings {
    // Memory protect on: writes leave the memory as it is.
    bool protect = false;
    // The block (from 1) of each write that gets stored with one bit wrong.
    std::optional<std::size_t> bend_block;
  };

  Memory(std::vector<Block> blocks, Settings settings) : blocks_(std::move(blocks)), settings_(settings) {}

  // Takes one write: its complete blocks replace the memory, in order. A
  // write without a single complete block (a stray message, or one whose
  // ends were all lost) leaves the memory as it was, as an instrument
  // stores nothing it has not received whole. The report lines.
  std::vector<std::string> store(std::span<const std::uint8_t> write);

  const std::vector<Block>& blocks() const { return blocks_; }
  std::size_t bytes() const;

 private:
  std::vector<Block> blocks_;
  const Settings settings_;
};

}  // namespace telvano::synth_sim
