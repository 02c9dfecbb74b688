// What a front end without a window learns from the core: the kind of every
// log line, the progress with its blocks, and how a dump or a write ended.
// The command line decides its exit status from these alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/dump_commands.h"
#include "commands/memory_write_command.h"
#include "commands/window_handlers.h"
#include "support/transfer_fixture.h"
#include "support/write_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/link_loss.h"
#include "transfer/memory_write.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

void Feed(TransferFixture& f, const Bytes& chunk) {
  HandleIncomingBytes(f.ctx, chunk.data(), static_cast<int>(chunk.size()));
}

std::vector<std::string> LinesOfKind(const FakeWindow& w, LogKind kind) {
  std::vector<std::string> out;
  for (const auto& [k, line] : w.logKinds) {
    if (k == kind) out.push_back(line);
  }
  return out;
}

// A front end that reads no text must still tell the counts and the
// received bytes from the sentences; a count " > 40 " and the byte 40h look
// alike.
TEST(TransferOutcomes, LogLinesCarryTheirKind) {
  TransferFixture f;
  f.openPort();
  Feed(f, {0x40});  // nothing armed: shown in hex
  ArmDump(f.ctx);
  Feed(f, {0xF0, 0x43, 0x10});
  Feed(f, {0x7F, 0xF7});
  EXPECT_EQ(LinesOfKind(f.window, LogKind::Incoming), (std::vector<std::string>{" > 40 "}));
  EXPECT_EQ(LinesOfKind(f.window, LogKind::Count), (std::vector<std::string>{" > 3 ", " > 5 "}));
  const auto messages = LinesOfKind(f.window, LogKind::Message);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), " Run the Bulk Memory Dump function on your MIDI keyboard. ");
  for (const std::string& line : messages) EXPECT_NE(line.rfind(" > ", 0), 0u) << line;
}

struct DumpEndCase {
  const char* name;
  bool multi;
  std::vector<Bytes> chunks;
  int silentTicks;  // timer ticks after the chunks
  DumpOutcome::End end;
  Bytes kept;
  int32_t blocks;
  bool doubtful;
};

class DumpEndTest : public ::testing::TestWithParam<DumpEndCase> {};

TEST_P(DumpEndTest, TheOutcomeHoldsTheKeptBytesAndTheirBlocks) {
  const DumpEndCase& c = GetParam();
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(c.multi);
  ASSERT_TRUE(ArmDump(f.ctx));
  for (const Bytes& chunk : c.chunks) Feed(f, chunk);
  for (int i = 0; i < c.silentTicks; ++i) TimerTick(f.ctx);
  ASSERT_EQ(f.window.dumpEnds.size(), 1u);
  const FakeWindow::DumpEnd& got = f.window.dumpEnds.front();
  EXPECT_EQ(got.outcome.end, c.end);
  EXPECT_EQ(got.data, c.kept);
  EXPECT_EQ(got.outcome.blocks, c.blocks);
  EXPECT_EQ(got.outcome.doubtful, c.doubtful);
  // The blocks the progress counted never run ahead of the F7s that came.
  for (const TransferProgress& p : f.window.progressEvents) EXPECT_LE(p.blocks, c.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DumpEndTest,
    ::testing::Values(
        DumpEndCase{"SingleBlock", false, {{0xF0, 0x43, 0x10}, {0x7F, 0xF7, 0xF0}}, 0,
                    DumpOutcome::End::BlockEnded, {0xF0, 0x43, 0x10, 0x7F, 0xF7}, 1, false},
        // A new F0 drops the block it cut short, and its count with it.
        DumpEndCase{"SingleRestartedByF0", false, {{0xF0, 0x01, 0xF0, 0x02, 0xF7}}, 0,
                    DumpOutcome::End::BlockEnded, {0xF0, 0x02, 0xF7}, 1, false},
        DumpEndCase{"MultiEndedBySilence", true, {{0xF0, 0x01, 0xF7, 0xF0}, {0x02, 0xF7}}, 20,
                    DumpOutcome::End::LineWentQuiet, {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}, 2,
                    false},
        // A Roland DT1 whose checksum is wrong (the sum must end at 0).
        DumpEndCase{"WrongChecksumIsDoubtful", false,
                    {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x00, 0xF7}}, 0,
                    DumpOutcome::End::BlockEnded,
                    {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x00, 0xF7}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransferOutcomes, ACutShortDumpKeepsItsCompleteBlocksOnceAndSaysWhatItDropped) {
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(true);
  ArmDump(f.ctx);
  Feed(f, {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03});
  CutDumpShort(f.ctx);
  ASSERT_EQ(f.window.dumpEnds.size(), 1u);
  EXPECT_EQ(f.window.dumpEnds[0].outcome.end, DumpOutcome::End::CutShort);
  EXPECT_EQ(f.window.dumpEnds[0].data, (Bytes{0xF0, 0x01, 0xF7}));
  EXPECT_EQ(f.window.dumpEnds[0].outcome.droppedBytes, 3);
  EXPECT_EQ(f.window.dumpEnds[0].outcome.blocks, 1);
  // The multi-block countdown that was running ends nothing a second time.
  for (int i = 0; i < 30; ++i) TimerTick(f.ctx);
  CutDumpShort(f.ctx);
  EXPECT_EQ(f.window.dumpEnds.size(), 1u);
}

TEST(TransferOutcomes, AnOverloadEndsTheDumpWithNothingKept) {
  TransferFixture f;
  f.openPort();
  ArmDump(f.ctx);
  Feed(f, {0xF0});
  f.state.DataLength = MaxDataLength;
  Feed(f, {0x01});
  ASSERT_EQ(f.window.dumpEnds.size(), 1u);
  EXPECT_EQ(f.window.dumpEnds[0].outcome.end, DumpOutcome::End::Overloaded);
  EXPECT_TRUE(f.window.dumpEnds[0].data.empty());
}

TEST(TransferOutcomes, ACompletedWriteReportsItsBytesAndBlocksAndItsProgressCountsBytesAlone) {
  WriteFixture f;
  f.setMultiBlock(true);
  f.options.pauseAfterBlockMs = 50;
  // Two blocks, of 200 and 60 bytes.
  Bytes data(260, 0x11);
  data[0] = 0xF0;
  data[199] = 0xF7;
  data[200] = 0xF0;
  data[259] = 0xF7;
  f.load(data);
  Bt_StoreClick(f.ctx, f.window);
  for (int guard = 0; guard < 100 && (f.state.Write.running || f.link.writePending); ++guard) {
    f.sendDone();
    f.window.runWaitingTask();
  }
  ASSERT_EQ(f.window.writeEnds.size(), 1u);
  EXPECT_TRUE(f.window.writeEnds[0].completed());
  EXPECT_EQ(f.window.writeEnds[0].bytesSent, 260);
  EXPECT_EQ(f.window.writeEnds[0].blocks, 2);
  int32_t before = 0;
  for (const TransferProgress& p : f.window.progressEvents) {
    if (p.activity != Activity::Write) continue;
    EXPECT_EQ(p.totalBytes, 260);
    EXPECT_LE(p.bytes, 260) << "the pauses move the bar, not the byte count";
    EXPECT_GE(p.bytes, before);
    before = p.bytes;
  }
  EXPECT_EQ(before, 260);
}

TEST(TransferOutcomes, AStoppedWriteLeavesItsLineAndSaysHowFarItGot) {
  WriteFixture f;
  f.setMultiBlock(true);
  ChooseConverter(f.options, ConverterType::RtsHandshake);
  f.load(Block(300));
  Bt_StoreClick(f.ctx, f.window);
  f.sendDone();  // the first 128 bytes have left; the second chunk is on the line
  const std::size_t blocksBefore = f.link.blocks.size();
  f.window.onPause = [&f](int ms) {
    f.link.nowMs += ms;
    if (f.link.writePending) f.sendDone();
  };
  StopWrite(f.ctx);
  ASSERT_EQ(f.window.writeEnds.size(), 1u);
  EXPECT_EQ(f.window.writeEnds[0].end, WriteOutcome::End::Stopped);
  EXPECT_EQ(f.window.writeEnds[0].bytesSent, 256);
  EXPECT_EQ(f.window.writeEnds[0].bytesUnsent, 44);
  EXPECT_EQ(f.link.blocks.size(), blocksBefore) << "no chunk after the stop";
  EXPECT_FALSE(f.state.Write.running);
  EXPECT_EQ(f.window.log.back(),
            " Memory write incomplete: 256 bytes handed to the port, 44 bytes not sent ");
  // The RTS converter's line is back at its reading speed.
  ASSERT_FALSE(f.link.lines.empty());
  EXPECT_EQ(f.link.lines.back().speed, 38400);
  EXPECT_FALSE(f.link.lines.back().rts);
}

TEST(TransferOutcomes, ALostLinkEndsARunningWriteAsLost) {
  WriteFixture f;
  f.load(Block(300));
  f.setMultiBlock(true);
  Bt_StoreClick(f.ctx, f.window);
  f.state.PortOpen = false;
  EndTransfersOnLinkLoss(f.ctx);
  ASSERT_EQ(f.window.writeEnds.size(), 1u);
  EXPECT_EQ(f.window.writeEnds[0].end, WriteOutcome::End::LinkLost);
  EXPECT_EQ(f.window.writeEnds[0].bytesSent, 128);
  EXPECT_EQ(f.window.writeEnds[0].bytesUnsent, 172);
}

}  // namespace

}  // namespace telvano
