/*
 * Checks how a simulated instrument's memory takes a write: the bytes are cut into complete SysEx
 * blocks, which replace the old contents unless the write is protected or holds none. Optionally
 * one block of each write is altered by a single bit at the place bend_offset picks. store()
 * returns the report lines, and blocks() shows what is held afterwards, so the tests compare both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "synth_sim/core/dump_plan.h"
#include "synth_sim/core/memory.h"

namespace telvano::synth_sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// Puts the blocks end to end with nothing between them, the form in which store() receives a
// write.
Bytes join(const std::vector<Block>& blocks) {
  Bytes all;
  for (const auto& b : blocks) all.insert(all.end(), b.begin(), b.end());
  return all;
}

TEST(CompleteBlocks, AreTheFinishedSysExMessagesWithoutRealTimeBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Block> blocks;
  };
  const Case cases[] = {
      {"two blocks", {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}, {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0x03, 0xF7}}},
      {"real-time bytes inside are left out", {0xF0, 0xF8, 0x01, 0xFE, 0xF7}, {{0xF0, 0x01, 0xF7}}},
      {"bytes outside blocks and a stray F7", {0x05, 0xF7, 0xF0, 0x01, 0xF7, 0x06}, {{0xF0, 0x01, 0xF7}}},
      {"unfinished at the end", {0xF0, 0x01, 0xF7, 0xF0, 0x02}, {{0xF0, 0x01, 0xF7}}},
      {"a status byte breaks a block off", {0xF0, 0x01, 0x90, 0x02, 0xF7, 0xF0, 0x03, 0xF7}, {{0xF0, 0x03, 0xF7}}},
      {"a second F0 starts over", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, {{0xF0, 0x02, 0xF7}}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(complete_blocks(c.bytes), c.blocks) << c.name;
}

// The lowest size accepted, 6, leaves offset 3 as the sole choice, as it has to lie between 3 and
// size - 3. Larger blocks are bent in the middle: 1024 gives 512.
TEST(BendOffset, IsInTheDataAwayFromHeaderAndChecksum) {
  EXPECT_FALSE(bend_offset(3).has_value());
  EXPECT_FALSE(bend_offset(5).has_value());
  for (std::size_t size : {6u, 7u, 8u, 100u, 1024u}) {
    const auto at = bend_offset(size);
    ASSERT_TRUE(at.has_value()) << size;
    EXPECT_GE(*at, 3u) << size;
    EXPECT_LE(*at, size - 3) << size;
  }
  EXPECT_EQ(bend_offset(1024), 512u);
}

TEST(Memory, AWriteReplacesItsBlocksUnlessProtectedOrEmpty) {
  const std::vector<Block> before = make_blocks({20, 30, 40});
  const std::vector<Block> written = {{0xF0, 0x7D, 0x10, 0x11, 0xF7}, {0xF0, 0x7D, 0x20, 0xF7}};
  struct Case {
    const char* name;
    Memory::Settings settings;
    Bytes write;
    std::vector<Block> after;
    Lines lines;
  };
  const Case cases[] = {
      {"fewer blocks replace more", {}, join(written), written, {"memory: blocks=2 bytes=9"}},
      {"protected", {.protect = true, .bend_block = std::nullopt}, join(written), before, {"memory: protected, write ignored"}},
      {"no complete block", {}, {0xF0, 0x7D, 0x10, 0x90, 0x01}, before, {"memory: no complete block, nothing stored"}},
      {"only a request's worth of stray bytes", {}, {0x01, 0x02, 0xF7}, before,
       {"memory: no complete block, nothing stored"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Memory memory(before, c.settings);
    EXPECT_EQ(memory.bytes(), 90u);
    EXPECT_EQ(memory.store(c.write), c.lines);
    // The contents matter as much as the message: a refused write must leave the three earlier
    // blocks as they were.
    EXPECT_EQ(memory.blocks(), c.after);
  }
}

TEST(Memory, BendsOneBitOfTheChosenBlockOfEachWrite) {
  const std::vector<Block> written = make_blocks({10, 64, 12});
  struct Case {
    // Counted from 1, so 4 asks for a block that a write of three does not have.
    std::size_t bend_block;
    Lines lines;
  };
  const Case cases[] = {
      {1, {"memory: bent block 1 at offset 5", "memory: blocks=3 bytes=86"}},
      {2, {"memory: bent block 2 at offset 32", "memory: blocks=3 bytes=86"}},
      {3, {"memory: bent block 3 at offset 6", "memory: blocks=3 bytes=86"}},
      {4, {"memory: no block 4 to bend", "memory: blocks=3 bytes=86"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bend_block);
    Memory memory({}, {.bend_block = c.bend_block});
    // Twice: every write is bent, not only the first.
    for (int write = 0; write < 2; ++write) {
      EXPECT_EQ(memory.store(join(written)), c.lines);
      // Starts from the unbent blocks on each round, because a write replaces the earlier
      // contents. A bend carried over from the first write would flip the same bit back and show
      // up here.
      std::vector<Block> expected = written;
      // With no such block, nothing is bent and the write is stored unchanged.
      if (c.bend_block <= written.size()) {
        Block& bent = expected[c.bend_block - 1];
        // Flipping the lowest bit keeps a data byte below 0x80, so the block still reads as one
        // whole SysEx message and differs in content only.
        bent[bent.size() / 2] ^= 0x01;
        EXPECT_LT(bent[bent.size() / 2], 0x80);
      }
      EXPECT_EQ(memory.blocks(), expected);
    }
  }

  // Five bytes is under the smallest size bend_offset accepts, so the block is stored as it came
  // and the report says why.
  Memory memory({}, {.bend_block = 1});
  const Block tiny = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
  EXPECT_EQ(memory.store(tiny), (Lines{"memory: block 1 too short to bend", "memory: blocks=1 bytes=5"}));
  EXPECT_EQ(memory.blocks(), std::vector<Block>{tiny});
}

}  // namespace
}  // namespace telvano::synth_sim
