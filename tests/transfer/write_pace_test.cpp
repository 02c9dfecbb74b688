// A write paced inside its blocks: the chunk size, the delay after each
// chunk and how it meets the pause after a block, what the progress bar
// counts, and a chunk the engine does not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/write_fixture.h"
#include "transfer/block_pause.h"
#include "transfer/memory_write.h"
#include "transfer/write_pace.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Blocks(std::initializer_list<std::size_t> sizes) {
  Bytes out;
  for (std::size_t size : sizes) out = Concat(out, Block(size));
  return out;
}

// The waits the write asked the timer for, in order.
std::vector<int> Waits(const FakeWindow& window) {
  std::vector<int> out;
  for (const std::string& e : window.effectsMatching({"run-after "})) {
    if (e != "run-after cancel") out.push_back(std::stoi(e.substr(10)));
  }
  return out;
}

struct PaceCase {
  const char* name;
  Bytes data;
  bool multi;
  int chunkBytes;
  int chunkDelayMs;
  int pauseMs;
  std::vector<std::size_t> chunks;
  std::vector<int> waits;
};

class WritePaceTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(WritePaceTest, ChunksAndWaits) {
  const PaceCase& c = GetParam();
  PacedWrite f;
  f.setMultiBlock(c.multi);
  f.options.chunkBytes = c.chunkBytes;
  f.options.chunkDelayMs = c.chunkDelayMs;
  f.options.pauseAfterBlockMs = c.pauseMs;
  f.load(c.data);
  f.run();
  EXPECT_EQ(f.chunkSizes(), c.chunks);
  EXPECT_EQ(Waits(f.window), c.waits);
  // Every byte to send went, once and in order.
  const Bytes sent = f.link.allBytes();
  const std::size_t expected =
      std::accumulate(c.chunks.begin(), c.chunks.end(), std::size_t{0});
  ASSERT_EQ(sent.size(), expected);
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), c.data.begin()));
  ASSERT_EQ(f.window.writeEnds.size(), 1u);
  EXPECT_TRUE(f.window.writeEnds[0].completed());
  // The plan made before the write agrees with what it did.
  const WritePlan plan =
      PlanWrite(c.data.data(), static_cast<int32_t>(expected), c.multi, WritePaceOf(f.options));
  EXPECT_EQ(plan.chunks, static_cast<int32_t>(c.chunks.size()));
  EXPECT_EQ(plan.waits, static_cast<int32_t>(c.waits.size()));
  long waited = 0;
  for (int w : c.waits) waited += w;
  EXPECT_EQ(plan.waitedMs, waited);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WritePaceTest,
    ::testing::Values(
        // The defaults: as fast as the line takes it.
        PaceCase{"Defaults", Blocks({300}), true, 128, 0, 0, {128, 128, 44}, {}},
        PaceCase{"SmallChunksNoDelay", Blocks({40}), true, 16, 0, 0, {16, 16, 8}, {}},
        // A delay after every chunk but the last.
        PaceCase{"SmallChunksWithDelay", Blocks({40}), true, 16, 70, 0, {16, 16, 8}, {70, 70}},
        // Without a pause after each block, chunks span blocks.
        PaceCase{"DelaySpansBlocks", Blocks({20, 20}), true, 16, 30, 0, {16, 16, 8}, {30, 30}},
        // With one, the block's last chunk waits the longer of the two.
        PaceCase{"PauseLongerThanDelay", Blocks({20, 20}), true, 16, 30, 100, {16, 4, 16, 4},
                 {30, 100, 30}},
        PaceCase{"DelayLongerThanPause", Blocks({20, 20}), true, 16, 80, 50, {16, 4, 16, 4},
                 {80, 80, 80}},
        // A chunk of one byte; single-block mode stops at the first F7.
        PaceCase{"OneByteChunks", Blocks({4, 4}), false, 1, 5, 0, {1, 1, 1, 1}, {5, 5, 5}},
        // Out-of-range figures are held to their range.
        PaceCase{"FiguresHeldToRange", Blocks({200}), true, 500, -4, 0, {128, 72}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WritePace, RangesAndTheLongerWait) {
  TransferOptions o;
  o.chunkBytes = 0;
  o.chunkDelayMs = 5000;
  o.pauseAfterBlockMs = 9000;
  EXPECT_EQ(WritePaceOf(o), (WritePace{1, 1000, 5000}));
  const WritePace pace{16, 80, 30};
  EXPECT_EQ(WaitAfterChunk(pace, false), 80);
  EXPECT_EQ(WaitAfterChunk(pace, true), 80);
  EXPECT_EQ(WaitAfterChunk({16, 20, 300}, true), 300);
  EXPECT_EQ(ChunkPaceLine(16, 80), " Chunks of up to 16 bytes, 80 ms after each ");
  EXPECT_EQ(ChunkPaceLine(1, 0), " Chunks of up to 1 byte ");
}

TEST(WritePace, TheProgressBarCountsTheDelays) {
  PacedWrite f;
  f.setMultiBlock(true);
  f.options.chunkBytes = 16;
  f.options.chunkDelayMs = 100;
  f.load(Blocks({40}));
  f.run();
  // Two delays of 100 ms, each worth what MIDI carries meanwhile.
  const long total = 40 + 2 * PauseProgressBytes(100);
  std::vector<long> totals;
  long lastDone = -1;
  bool rising = true;
  for (const TransferProgress& p : f.window.progressEvents) {
    if (p.activity != Activity::Write) continue;
    totals.push_back(p.barTotal);
    rising = rising && p.barDone > lastDone;
    lastDone = p.barDone;
  }
  ASSERT_FALSE(totals.empty());
  EXPECT_TRUE(std::all_of(totals.begin(), totals.end(), [&](long t) { return t == total; }));
  EXPECT_TRUE(rising);
  EXPECT_EQ(lastDone, total) << "the last chunk fills the bar";
  // The log ends with the pace the write used.
  EXPECT_NE(std::find(f.window.log.begin(), f.window.log.end(),
                      " Chunks of up to 16 bytes, 100 ms after each "),
            f.window.log.end());
}

// An engine still busy with a block does not take the next: the chunk is
// offered again shortly, never counted as sent, and no chunk is skipped.
TEST(WritePace, AChunkTheEngineDoesNotTakeIsOfferedAgain) {
  WriteFixture f;
  f.setMultiBlock(true);
  f.load(Blocks({300}));
  // A block of someone else's is still being written.
  f.link.writePending = true;
  Bt_StoreClick(f.ctx, f.window);
  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_EQ(f.link.droppedBlocks, 1);
  EXPECT_FALSE(f.state.BlockInFlight) << "a refused chunk is not in flight";
  EXPECT_EQ(f.state.DataCursor, 0);
  ASSERT_TRUE(f.window.waitingTask) << "the chunk waits to be offered again";
  EXPECT_EQ(f.window.waitingTaskMs, kBusyRetryMs);

  // Still busy at the retry: offered again later.
  f.window.runWaitingTask();
  EXPECT_EQ(f.link.droppedBlocks, 2);
  ASSERT_TRUE(f.window.waitingTask);
  // The engine is free again.
  f.link.completeSend();
  f.window.runWaitingTask();
  for (int guard = 0; guard < 100 && (f.state.Write.running || f.link.writePending); ++guard) {
    if (f.link.writePending) {
      f.sendDone();
    } else if (!f.window.runWaitingTask()) {
      break;
    }
  }
  EXPECT_EQ(f.chunkSizes(), (std::vector<std::size_t>{128, 128, 44}));
  EXPECT_EQ(f.link.allBytes(), Blocks({300}));
  ASSERT_EQ(f.window.writeEnds.size(), 1u);
  EXPECT_TRUE(f.window.writeEnds[0].completed());
  // The retries are no part of the pace: the bar counts the bytes alone.
  for (const TransferProgress& p : f.window.progressEvents) {
    if (p.activity == Activity::Write) {
      EXPECT_EQ(p.barTotal, 300);
    }
  }
}

}  // namespace

}  // namespace telvano
