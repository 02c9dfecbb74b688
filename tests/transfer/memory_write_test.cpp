#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/write_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/memory_write.h"
#include "transfer/reset_transfer.h"
#include "transfer/serial_event_dispatch.h"
#include "support/options_builder.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

struct ChunkCase {
  const char* name;
  Bytes data;
  bool multi;
  std::vector<std::size_t> chunks;
  std::vector<std::string> counts;
  // The line after the completion, when the data held more than was sent.
  const char* notSent = nullptr;
};

class WriteChunkTest : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(WriteChunkTest, ChunksAndCounts) {
  const ChunkCase& c = GetParam();
  WriteFixture f;
  f.setMultiBlock(c.multi);
  f.load(c.data);
  f.runWrite();
  EXPECT_EQ(f.chunkSizes(), c.chunks);
  EXPECT_EQ(f.countLines(), c.counts);
  // Sent bytes are a prefix of the data, in order.
  const Bytes sent = f.link.allBytes();
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), c.data.begin()));
  EXPECT_EQ(f.link.droppedBlocks, 0);
  // Completion line right after the last count (followed by what was left
  // unsent, if anything), then the finish.
  ASSERT_GE(f.window.log.size(), 3u);
  const std::size_t last = f.window.log.size() - 1;
  if (c.notSent) {
    EXPECT_EQ(f.window.log[last], c.notSent);
    EXPECT_EQ(f.window.log[last - 1], " Memory bulk loading completed. ");
  } else {
    EXPECT_EQ(f.window.log[last], " Memory bulk loading completed. ");
  }
  EXPECT_EQ(f.state.DataLength, 0);
  EXPECT_EQ(f.state.Progress, 0);
  EXPECT_FALSE(f.state.SendMode);
  EXPECT_FALSE(f.state.TransferDone);
  EXPECT_FALSE(f.state.DumpArmed);
  EXPECT_EQ(f.window.commandControlsEnabled(), std::vector<bool>(7, true));
}

Bytes Plain(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 0x70);
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteChunkTest,
    ::testing::Values(
        ChunkCase{"Multi300", Plain(300), true, {128, 128, 44},
                  {" < 300 ", " < 172 ", " < 44 ", " < 0 "}},
        ChunkCase{"Single200OneBlock", Block(200), false, {128, 72},
                  {" < 200 ", " < 72 ", " < 0 "}},
        ChunkCase{"Multi200OneBlock", Block(200), true, {128, 72}, {" < 200 ", " < 72 ", " < 0 "}},
        ChunkCase{"SingleStopsAfterFirstBlock", Concat(Block(150), Block(150)), false, {128, 22},
                  {" < 300 ", " < 172 ", " < 150 "},
                  " 150 bytes after the first block were not sent (tick multi blocks to send all) "},
        ChunkCase{"MultiSendsBothBlocks", Concat(Block(150), Block(150)), true, {128, 128, 44},
                  {" < 300 ", " < 172 ", " < 44 ", " < 0 "}},
        ChunkCase{"Exactly128", Plain(128), true, {128}, {" < 128 ", " < 0 "}},
        ChunkCase{"Multi129", Plain(129), true, {128, 1}, {" < 129 ", " < 1 ", " < 0 "}},
        ChunkCase{"Single10", Block(10), false, {10}, {" < 10 ", " < 0 "}},
        ChunkCase{"SingleTwoTinyBlocks", Bytes{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}, false, {3},
                  {" < 6 ", " < 3 "},
                  " 3 bytes after the first block were not sent (tick multi blocks to send all) "},
        ChunkCase{"SingleWithoutF7SendsAll", Bytes{1, 2, 3, 4, 5}, false, {5}, {" < 5 ", " < 0 "}},
        ChunkCase{"OneByte", Bytes{0x42}, true, {1}, {" < 1 ", " < 0 "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryWrite, CommandRunsEverythingForASingleChunk) {
  WriteFixture f;
  f.load(Block(10));
  Bt_StoreClick(f.ctx, f.window);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{
                "disable Button_Send", "disable Button1", "disable Button2", "disable Button3",
                "disable Bt_Load", "disable Bt_Store", "disable CheckBox2", "log:  < 10 ",
                "process", "beep", "log:  < 0 ", "process"}));
  // Completed, and the controls back, only once the engine reports the last
  // block gone and the line is back in its receive settings.
  EXPECT_EQ(f.window.commandControlsEnabled(), std::vector<bool>(7, false));
  EXPECT_TRUE(f.state.SendMode);
  const std::size_t mark = f.window.effects.size();
  f.sendDone();
  EXPECT_EQ(f.window.effectsSince(mark).front(), "log:  Memory bulk loading completed. ");
  EXPECT_EQ(f.window.commandControlsEnabled(), std::vector<bool>(7, true));
  EXPECT_FALSE(f.state.SendMode);
}

TEST(MemoryWrite, RefusalsAndUsedUpData) {
  WriteFixture f;
  f.state.PortOpen = false;
  f.load(Block(10));
  Bt_StoreClick(f.ctx, f.window);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{"clear", "log:  Open port first ! ", "beep"}));

  f.state.PortOpen = true;
  f.runWrite();
  const std::size_t mark = f.window.effects.size();
  Bt_StoreClick(f.ctx, f.window);
  EXPECT_EQ(f.window.effectsSince(mark),
            (std::vector<std::string>{"log:  First open the SysEx file ! ", "beep"}));
  EXPECT_EQ(f.link.blocks.size(), 1u);
}

struct LineCase {
  const char* name;
  bool virtualCom;
  bool rtsHandshake;
  std::vector<std::string> lines;  // "speed rts cts @ms"
  std::vector<int> sleeps;
  long firstBlockAt;
};

class WriteLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WriteLineTest, SwitchesTheLineAroundTheWrite) {
  const LineCase& c = GetParam();
  WriteFixture f;
  SetWindowConverter(f.options, c.virtualCom, c.rtsHandshake);
  f.load(Plain(300));
  Bt_StoreClick(f.ctx, f.window);
  // Each block takes 10 ms on the line here.
  while (f.state.Write.running) {
    f.link.nowMs += 10;
    f.sendDone();
  }
  std::vector<std::string> lines;
  for (const auto& l : f.link.lines) {
    lines.push_back(std::to_string(l.speed) + (l.rts ? " rts" : " -") + (l.cts ? " cts" : " -") +
                    " @" + std::to_string(l.atMs));
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(f.sleeps, c.sleeps);
  ASSERT_EQ(f.link.blocks.size(), 3u);
  EXPECT_EQ(f.link.blocks.front().atMs, c.firstBlockAt);
}

INSTANTIATE_TEST_SUITE_P(
    Converters, WriteLineTest,
    ::testing::Values(
        // Three blocks of 10 ms each: the last is written 30 ms after the first
        // was offered (at 300 ms with RTS); the switch back comes 200 ms later.
        LineCase{"Rts", false, true, {"19200 rts - @0", "38400 - - @530"}, {300, 200, 300}, 300},
        LineCase{"Cts", false, false, {"38400 - cts @30"}, {}, 0},
        // The handshake kept for the RS-232 converters does not count.
        LineCase{"VirtualCom", true, true, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryWrite, SendDoneOfNoWriteRunsNoFinish) {
  // After a saved dump TransferDone is still set; the SendDone of a test
  // block must not switch the line (with RTS: 500 ms of pauses) or clear
  // anything.
  WriteFixture f;
  ChooseConverter(f.options, ConverterType::RtsHandshake);
  f.state.TransferDone = true;
  f.state.DumpArmed = false;
  const uint8_t fc = 0xFC;
  f.link.send_block(&fc, 1);
  f.state.BlockInFlight = true;
  f.sendDone();
  EXPECT_TRUE(f.link.lines.empty());
  EXPECT_TRUE(f.sleeps.empty());
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_FALSE(f.state.BlockInFlight);
}

TEST(MemoryWrite, SendDoneWhileAFileIsLoadedButNotWrittenSendsNothing) {
  WriteFixture f;
  f.load(Plain(50));
  f.state.BlockInFlight = true;  // a test block
  f.sendDone();
  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_EQ(f.state.DataLength, 50);
}

TEST(MemoryWrite, ClosingThePortMidWriteEndsItWithoutFinish) {
  WriteFixture f;
  ChooseConverter(f.options, ConverterType::RtsHandshake);
  f.load(Plain(1000));
  Bt_StoreClick(f.ctx, f.window);
  f.sendDone();
  // The close command: TransferDone first, then the port variant reset.
  f.state.TransferDone = true;
  f.state.PortOpen = false;
  ResetTransfer(f.ctx, ResetVariant::Port);
  const std::size_t lines = f.link.lines.size();
  f.sendDone();  // a late SendDone of the last chunk handed over
  EXPECT_EQ(f.link.lines.size(), lines) << "no line change after the close";
  EXPECT_EQ(f.link.blocks.size(), 2u);
  EXPECT_FALSE(f.state.SendMode);
}

TEST(MemoryWrite, WriteGivenDuringTheTestIsQueued) {
  WriteFixture f;
  f.load(Plain(400));
  f.state.TestBusy = true;
  f.state.BlockInFlight = true;  // the test's block is still on its way
  Bt_StoreClick(f.ctx, f.window);
  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_EQ(f.window.commandControlsEnabled(), std::vector<bool>(7, false));
  EXPECT_TRUE(f.state.WriteQueued);
  EXPECT_EQ(f.window.log.back(), " Write to memory starts when the test has ended. ");
}

}  // namespace

}  // namespace telvano
