/*
 * Plays timed reads through a BlockGate and checks which bytes come out and how many blocks it
 * reports lost. Each row of the table is one short history of a line: a fresh gate gets the
 * arrivals in order through pass(), the returned pieces are joined, and take_dropped() is asked
 * once the line is over. Time is an argument, so the test never sleeps and can hit the limit to
 * the millisecond.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "synth_sim/core/block_gate.h"

namespace telvano::synth_sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kMs = 1'000'000;

// A small block told apart by its id.
Bytes block(std::uint8_t id) { return {0xF0, 0x7D, id, 0xF7}; }

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Take "a lost block's end counts too": block 2 starts 30 ms after block 1 and is lost; block 3,
// at 60, is only 30 ms after block 2's end and is lost too; block 4, at 110, is 50 ms after block
// 3's end and passes.
TEST(BlockGate, DropsBlocksStartingTooSoonAfterThePreviousBlocksEnd) {
  struct Arrival {
    std::int64_t at_ms;
    Bytes bytes;
  };
  struct Case {
    const char* name;
    std::int64_t min_gap_ms;
    std::vector<Arrival> line;
    Bytes kept;
    std::size_t dropped;
  };
  const Case cases[] = {
      {"gaps of the minimum or more", 50, {{0, block(1)}, {50, block(2)}, {200, block(3)}},
       join({block(1), block(2), block(3)}), 0},
      {"one millisecond short", 50, {{0, block(1)}, {49, block(2)}, {200, block(3)}}, join({block(1), block(3)}), 1},
      {"the first block has nothing to wait for", 50, {{0, block(1)}}, block(1), 0},
      {"back to back in one read", 50, {{0, join({block(1), block(2)})}}, block(1), 1},
      // The instrument's time is the line's: a lost block's end starts the
      // wait again, as the tool sees it.
      {"a lost block's end counts too", 50, {{0, block(1)}, {30, block(2)}, {60, block(3)}, {110, block(4)}},
       join({block(1), block(4)}), 2},
      {"timed from the F7, not the F0", 50, {{0, {0xF0, 0x7D, 1}}, {100, {0xF7}}, {120, block(2)}}, block(1), 1},
      {"timed to the F0, not the F7", 50, {{0, block(1)}, {60, {0xF0, 0x7D, 2}}, {61, {0xF7}}},
       join({block(1), block(2)}), 0},
      {"real-time bytes inside a lost block get through", 50,
       {{0, block(1)}, {10, {0xF0, 0x7D, 2, 0xF8, 3, 0xFE, 0xF7}}}, join({block(1), {0xF8, 0xFE}}), 1},
      {"an unfinished lost block is not counted and restarts no wait", 50,
       {{0, block(1)}, {10, {0xF0, 0x7D, 2, 0x90, 0x40, 0x7F}}, {55, block(3)}},
       join({block(1), {0x90, 0x40, 0x7F}, block(3)}), 0},
      {"bytes between blocks get through and start no wait", 50,
       {{0, block(1)}, {40, {0x01, 0xF7, 0xC0, 0x05}}, {60, block(2)}},
       join({block(1), {0x01, 0xF7, 0xC0, 0x05}, block(2)}), 0},
      {"a second F0 is timed again", 50, {{0, block(1)}, {10, {0xF0, 0x7D}}, {80, block(2)}},
       join({block(1), block(2)}), 0},
      {"no minimum keeps everything", 0, {{0, join({block(1), block(2)})}}, join({block(1), block(2)}), 0},
  };
  for (const auto& c : cases) {
    BlockGate gate(c.min_gap_ms * kMs);
    Bytes kept;
    // One gate sees the whole line, because an open block and the running wait both carry over
    // from read to read.
    for (const auto& a : c.line) {
      const Bytes through = gate.pass(a.bytes, a.at_ms * kMs);
      kept.insert(kept.end(), through.begin(), through.end());
    }
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_EQ(gate.take_dropped(), c.dropped) << c.name;
    EXPECT_EQ(gate.take_dropped(), 0u) << c.name << ": counted once";
  }
}

}  // namespace
}  // namespace telvano::synth_sim
