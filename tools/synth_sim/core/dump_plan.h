#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace telvano::synth_sim {

// MIDI runs at 31,250 baud with 10 bits a byte.
inline constexpr double kMidiBytesPerSecond = 3125.0;

// The id for non-commercial use, so nothing mistakes the simulated dump for a
// real instrument's.
inline constexpr std::uint8_t kManufacturerId = 0x7D;
inline constexpr std::uint8_t kClock = 0xF8;
inline constexpr std::uint8_t kActiveSensing = 0xFE;

// One SysEx block of `size` bytes (at least 3): F0, the id, data, F7. The data
// bytes are pseudo-random 7-bit values seeded by the block's index, so a
// dropped, repeated or shifted stretch always shows up in a comparison, which
// a short repeating pattern (e.g. 00..7F) could hide.
std::vector<std::uint8_t> make_block(std::size_t index, std::size_t size);
// The blocks of a dump of these sizes, one make_block each.
std::vector<std::vector<std::uint8_t>> make_blocks(const std::vector<std::size_t>& sizes);

struct DumpSpec {
  std::vector<std::size_t> block_sizes;
  std::chrono::nanoseconds gap{0};               // line silence between blocks
  std::chrono::nanoseconds clock_interval{0};    // 0: no F8
  std::chrono::nanoseconds sensing_interval{0};  // 0: no FE
  double bytes_per_second = kMidiBytesPerSecond;  // 0: flat out
};

// Every byte of a dump and when it is due, in nanoseconds from the start of
// the dump. Real-time bytes are placed in line time: one every interval, in
// the first free byte slot, inside a block or in a gap between blocks, and
// they take their slot like any byte. Flat out there is no line time, so they
// are placed where they would fall at MIDI rate (the same dump every run) and
// only the gaps take time.
struct Plan {
  std::vector<std::uint8_t> bytes;
  std::vector<std::int64_t> due_ns;  // never decreasing
  std::size_t blocks = 0;
};

Plan make_plan(const DumpSpec& spec);
// The same for blocks of any content (an instrument's memory): the pace,
// gaps and real-time bytes of the DumpSpec given, its block sizes ignored.
Plan make_plan(const DumpSpec& spec, const std::vector<std::vector<std::uint8_t>>& blocks);

}  // namespace telvano::synth_sim
