// A write that pauses after each block: where its chunks end, when the next
// block may start, what the progress bar counts, and the line at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/write_fixture.h"
#include "transfer/block_pause.h"
#include "transfer/memory_write.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

using PausedWrite = PacedWrite;

Bytes Blocks(std::initializer_list<std::size_t> sizes) {
  Bytes out;
  for (std::size_t size : sizes) out = Concat(out, Block(size));
  return out;
}

struct PauseCase {
  const char* name;
  Bytes data;
  bool multi;
  int pauseMs;   // the option
  int usedMs;    // the pause the write makes
  std::vector<std::size_t> chunks;
  int pauses;  // runAfter asked
  std::vector<std::string> endLines;  // the log's last lines
};

class WritePauseTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(WritePauseTest, BlocksEndChunksAndWaitForThePause) {
  const PauseCase& c = GetParam();
  PausedWrite f;
  f.setMultiBlock(c.multi);
  f.options.pauseAfterBlockMs = c.pauseMs;
  f.load(c.data);
  f.run();

  EXPECT_EQ(f.chunkSizes(), c.chunks);
  EXPECT_EQ(f.link.droppedBlocks, 0);
  const Bytes sent = f.link.allBytes();
  ASSERT_LE(sent.size(), c.data.size());
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), c.data.begin()));
  // No chunk holds an F7 before its last byte: a block's end is a chunk's.
  if (c.usedMs > 0) {
    for (const auto& block : f.link.blocks) {
      EXPECT_EQ(std::count(block.bytes.begin(), block.bytes.end() - 1, 0xF7), 0);
    }
  }
  EXPECT_EQ(f.window.effectsMatching({"run-after"}),
            std::vector<std::string>(static_cast<std::size_t>(c.pauses),
                                     "run-after " + std::to_string(c.usedMs)));
  // After a chunk that ends a block (and is not the last), the next block
  // starts no sooner than the pause after that chunk's SendDone.
  for (std::size_t i = 0; i + 1 < f.link.blocks.size(); ++i) {
    const long gap = f.link.blocks[i + 1].atMs - f.sendDoneAt[i];
    if (f.link.blocks[i].bytes.back() == 0xF7 && c.usedMs > 0) {
      EXPECT_GE(gap, c.usedMs) << "chunk " << i + 1;
      // Asked for right after that SendDone, not later.
      EXPECT_EQ(f.window.effects.at(f.afterSendDone[i] - 1),
                "run-after " + std::to_string(c.usedMs));
    } else {
      EXPECT_EQ(gap, 0) << "chunk " << i + 1 << " within a block is paced as always";
    }
  }
  ASSERT_GE(f.window.log.size(), c.endLines.size());
  EXPECT_EQ(std::vector<std::string>(f.window.log.end() - static_cast<long>(c.endLines.size()),
                                     f.window.log.end()),
            c.endLines);
  EXPECT_FALSE(f.state.Write.running);
  EXPECT_FALSE(f.state.Write.waiting);
  EXPECT_EQ(f.window.commandControlsEnabled(), std::vector<bool>(7, true));
}

const char* kDone = " Memory bulk loading completed. ";

INSTANTIATE_TEST_SUITE_P(
    Cases, WritePauseTest,
    ::testing::Values(
        PauseCase{"ThreeBlocks", Blocks({150, 150, 40}), true, 60, 60, {128, 22, 128, 22, 40}, 2,
                  {" < 40 ", " < 0 ", kDone, " 3 blocks sent, 60 ms pause after each "}},
        // Without a pause the chunks run across the blocks, as they always did.
        PauseCase{"NoPause", Blocks({150, 150, 40}), true, 0, 0, {128, 128, 84}, 0,
                  {" < 0 ", kDone}},
        PauseCase{"TinyBlocks", Bytes{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7, 0xF0, 0x03, 0xF7}, true,
                  1, 1, {3, 3, 3}, 2, {kDone, " 3 blocks sent, 1 ms pause after each "}},
        // A block of exactly a chunk, then one that starts the next chunk.
        PauseCase{"BlockOfAChunk", Blocks({128, 5}), true, 5000, 5000, {128, 5}, 1,
                  {kDone, " 2 blocks sent, 5000 ms pause after each "}},
        // Bytes after the last F7 make a last block of their own.
        PauseCase{"TrailingBytes", Concat(Block(10), Bytes{0x01, 0x02}), true, 60, 60, {10, 2}, 1,
                  {kDone, " 2 blocks sent, 60 ms pause after each "}},
        // A longer pause than allowed is held to the limit.
        PauseCase{"PauseHeldToTheLimit", Blocks({10, 10}), true, 9000, 5000, {10, 10}, 1,
                  {kDone, " 2 blocks sent, 5000 ms pause after each "}},
        PauseCase{"NegativeIsNone", Blocks({10, 10}), true, -5, 0, {20}, 0, {" < 0 ", kDone}},
        // Single-block mode sends the first block alone: nothing to wait for.
        PauseCase{"SingleBlockMode", Blocks({150, 150}), false, 60, 60, {128, 22}, 0,
                  {kDone,
                   " 150 bytes after the first block were not sent (tick multi blocks to send all) ",
                   " 1 block sent, 60 ms pause after each "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WritePause, NothingLeavesBeforeThePauseIsOver) {
  PausedWrite f;
  f.setMultiBlock(true);
  f.options.pauseAfterBlockMs = 60;
  f.load(Blocks({20, 20}));
  Bt_StoreClick(f.ctx, f.window);
  f.sendDone();  // the first block has left
  ASSERT_EQ(f.window.waitingTaskMs, 60);
  // Further SendDone reports (none is due, but a late one must not count)
  // and the window's work do not start the block early.
  f.sendDone();
  f.window.processPendingWork();
  EXPECT_EQ(f.link.blocks.size(), 1u);
  EXPECT_TRUE(f.state.Write.waiting);
  // The option changed meanwhile is for the next write.
  f.options.pauseAfterBlockMs = 0;
  ASSERT_TRUE(f.window.runWaitingTask());
  ASSERT_EQ(f.link.blocks.size(), 2u);
  f.sendDone();
  EXPECT_EQ(f.window.log.back(), " 2 blocks sent, 60 ms pause after each ");
}

TEST(WritePause, ProgressCountsThePausesAsTheirTime) {
  PausedWrite f;
  f.setMultiBlock(true);
  f.options.pauseAfterBlockMs = 60;
  const Bytes data = Blocks({100, 100, 100});
  f.load(data);
  f.run();
  // 60 ms carry 187.5 bytes at MIDI speed: each pause weighs 188.
  const long total = 300 + 2 * 188;
  std::vector<FakeWindow::Progress> during(f.window.progressCalls.begin(),
                                           f.window.progressCalls.end() - 1);
  EXPECT_EQ(during, (std::vector<FakeWindow::Progress>{
                        {100, total}, {100 + 188 + 100, total}, {total, total}}));
  EXPECT_EQ(f.window.progressCalls.back(), (FakeWindow::Progress{0, 0})) << "idle at the end";
}

TEST(WritePause, ArithmeticOfBlocksPausesAndTheLine) {
  struct CountCase {
    Bytes data;
    int32_t blocks;
  };
  const CountCase counts[] = {
      {{}, 0},
      {{0xF0, 0xF7}, 1},
      {{0x01, 0x02}, 1},
      {{0xF0, 0xF7, 0xF0, 0xF7}, 2},
      {{0xF0, 0xF7, 0x05}, 2},
      {{0xF7, 0xF7, 0xF7}, 3},
  };
  for (const CountCase& c : counts) {
    EXPECT_EQ(CountBlocks(c.data.data(), static_cast<int32_t>(c.data.size())), c.blocks)
        << ::testing::PrintToString(c.data);
  }
  // MIDI carries 3.125 bytes a millisecond; never less than one for a pause.
  const std::pair<int, long> shares[] = {{0, 0}, {-3, 0}, {1, 3}, {60, 188}, {100, 313},
                                         {5000, 15625}};
  for (const auto& [ms, bytes] : shares) EXPECT_EQ(PauseProgressBytes(ms), bytes) << ms << " ms";
  EXPECT_EQ(WriteProgress(50, 300, 0, 2, 0), (WriteProgressFigures{50, 300}));
  EXPECT_EQ(WriteProgress(50, 300, 1, 2, 100), (WriteProgressFigures{363, 926}));
  EXPECT_EQ(WritePauseMs(-1), 0);
  EXPECT_EQ(WritePauseMs(60), 60);
  EXPECT_EQ(WritePauseMs(5001), 5000);
  EXPECT_EQ(BlocksSentLine(1, 60), " 1 block sent, 60 ms pause after each ");
  EXPECT_EQ(BlocksSentLine(12, 60), " 12 blocks sent, 60 ms pause after each ");
  EXPECT_EQ(BlocksSentLine(0, 5), " 0 blocks sent, 5 ms pause after each ");
}

}  // namespace

}  // namespace telvano
