// A port lost under a running transfer: what each transfer keeps and says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/inline_ui_executor.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/link_loss.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/test_transmission.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

// DataBuffer may reach beyond the data in use, so only its first DataLength bytes count as kept.
Bytes Stored(const TransferState& s) {
  return Bytes(s.DataBuffer.begin(), s.DataBuffer.begin() + s.DataLength);
}

// Puts a transfer under way without a device. Received bytes go straight to HandleIncomingBytes,
// while a finished send takes the route through SerialEventDispatch. Members are built in the
// order they are declared, so ui has to stand before dispatch, which is built from it.
struct LossFixture : TransferFixture {
  InlineUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};
  LossFixture() { openPort(); }
  void receive(const Bytes& chunk) {
    HandleIncomingBytes(ctx, chunk.data(), static_cast<int>(chunk.size()));
  }
  void sendDone() {
    // The block in flight is finished before the event is raised, so a handler that hands over the
    // next chunk finds the link free.
    link.completeSend();
    dispatch.OnSerialEvent(link, ToCode(SerialEvent::SendDone));
  }
};

struct CaptureLossCase {
  const char* name;
  bool multi;
  Bytes received;
  Bytes kept;
  std::vector<std::string> lines;  // the incomplete line, then the summary of what was kept
};

class CaptureLossTest : public ::testing::TestWithParam<CaptureLossCase> {};

// Button2Click arms the capture, the case's bytes arrive, then the port is lost. Everything up to
// the last F7 must survive: of the nine bytes in MultiTwoWholeOneCut the last F7 is the seventh,
// so seven are kept and two dropped.
TEST_P(CaptureLossTest, KeepsOnlyCompleteBlocksAndSaysTheDumpIsIncomplete) {
  const CaptureLossCase& c = GetParam();
  LossFixture f;
  f.setMultiBlock(c.multi);
  Button2Click(f.ctx);
  // The empty case skips the call, so the loss meets a capture that is armed but has not seen a
  // byte.
  if (!c.received.empty()) f.receive(c.received);
  // Taken after arming and receiving, so that only the effects of the loss itself are compared.
  const std::size_t mark = f.window.effects.size();

  EndTransfersOnLinkLoss(f.ctx);

  EXPECT_EQ(Stored(f.state), c.kept);
  std::vector<std::string> lines;
  for (const auto& e : f.window.effectsSince(mark)) {
    // The prefix "log: " is five characters long; the blank after it belongs to the line, which is
    // why the expected lines begin with one.
    if (e.rfind("log:", 0) == 0) lines.push_back(e.substr(5));
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_FALSE(f.state.DumpArmed);
  EXPECT_FALSE(f.state.InBlock);
  // A capture that kept nothing leaves nothing to save, so the flag must be false there although
  // TransferDone is set.
  EXPECT_EQ(f.state.DumpUnsaved, !c.kept.empty());
  // Nothing can end this capture a second time later.
  EXPECT_EQ(f.state.BlockIdleTicks, 0);
}

// The summary line appears only when a complete block was kept, and a capture that received
// nothing logs no line at all. The name of a case becomes part of the test name, so it must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureLossTest,
    ::testing::Values(
        CaptureLossCase{"SingleBlockCut", false, {0xF0, 0x43, 0x10, 0x01}, {},
                        {" Memory dump incomplete: 0 bytes kept, last block cut off "
                         "(4 bytes dropped) "}},
        CaptureLossCase{"MultiTwoWholeOneCut", true,
                        {0xF0, 0x41, 0xF7, 0xF0, 0x43, 0x03, 0xF7, 0xF0, 0x04},
                        {0xF0, 0x41, 0xF7, 0xF0, 0x43, 0x03, 0xF7},
                        {" Memory dump incomplete: 7 bytes kept, last block cut off "
                         "(2 bytes dropped) ",
                         " 7 bytes in 2 blocks (Roland 41h, Yamaha 43h) "}},
        CaptureLossCase{"MultiLastBlockWhole", true, {0xF0, 0x42, 0xF7, 0xF0, 0x42, 0xF7},
                        {0xF0, 0x42, 0xF7, 0xF0, 0x42, 0xF7},
                        {" Memory dump incomplete: 6 bytes kept, last block complete ",
                         " 6 bytes in 2 blocks (Korg 42h) "}},
        CaptureLossCase{"NothingArrived", true, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkLoss, CutCaptureIsNotEndedAgainByTheCountdown) {
  LossFixture f;
  f.setMultiBlock(true);
  Button2Click(f.ctx);
  f.receive({0xF0, 0x01, 0xF7, 0xF0});
  // The caption is set by hand as a marker: a timer tick that put another text on the button would
  // show.
  f.window.texts[Control::Button_Open] = "Open";
  EndTransfersOnLinkLoss(f.ctx);
  for (int i = 0; i < 30; ++i) Timer1Timer(f.ctx);
  EXPECT_EQ(f.window.texts[Control::Button_Open], "Open");
  EXPECT_EQ(Stored(f.state), (Bytes{0xF0, 0x01, 0xF7}));
}

// The expected line follows from chunks of 128 bytes: one leaves with the click and one more with
// each SendDone, until the data runs out.
struct WriteLossCase {
  const char* name;
  int dataBytes;
  int sendDonesBeforeLoss;
  std::string line;
};

class WriteLossTest : public ::testing::TestWithParam<WriteLossCase> {};

TEST_P(WriteLossTest, SaysHowFarItGotAndNeverThatItCompleted) {
  const WriteLossCase& c = GetParam();
  LossFixture f;
  f.setMultiBlock(true);
  for (int i = 0; i < c.dataBytes; ++i) f.state.DataBuffer[static_cast<std::size_t>(i)] = 0x10;
  // These fields are set directly in place of loading a file; the write takes its byte count from
  // here.
  f.state.DataLength = c.dataBytes;
  f.state.Progress = c.dataBytes;
  f.state.SendMode = true;
  // Plain bytes, not SysEx: the write asks whether to go on.
  f.window.yesNoAnswers = {true};
  Bt_StoreClick(f.ctx, f.window);
  // Without a running write the loss would have nothing to end, and the checks below would say
  // nothing about it.
  ASSERT_TRUE(f.state.Write.running);
  for (int i = 0; i < c.sendDonesBeforeLoss; ++i) f.sendDone();

  EndTransfersOnLinkLoss(f.ctx);

  ASSERT_FALSE(f.window.log.empty());
  EXPECT_EQ(f.window.log.back(), c.line);
  EXPECT_FALSE(f.state.Write.running);
  EXPECT_FALSE(f.state.SendMode);
  // A late SendDone from the lost connection neither sends nor completes.
  const std::size_t blocks = f.link.blocks.size();
  f.sendDone();
  EXPECT_EQ(f.link.blocks.size(), blocks);
  // Searches the whole log after the late event, so a completion line fails the test wherever it
  // was written.
  for (const auto& line : f.window.log) EXPECT_NE(line, kWriteCompleted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteLossTest,
    ::testing::Values(
        // 128 handed, then 128 more after the first SendDone; 44 still to go.
        WriteLossCase{"Midway", 300, 1,
                      " Memory write incomplete: 256 bytes handed to the port, 44 bytes not sent "},
        // The last chunk was handed over, but its SendDone never came.
        WriteLossCase{"LastChunkUnconfirmed", 100, 0,
                      " Memory write incomplete: 100 bytes handed to the port, 0 bytes not sent "}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is the index of the last F7 plus one, or 0 without any F7. In the last case F7 stands
// at index 2 and 4, which gives 5.
TEST(LinkLoss, CompleteBlocksLengthEndsAtTheLastF7) {
  struct Case {
    Bytes data;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {{}, 0}, {{0xF0, 0x01}, 0}, {{0xF0, 0xF7}, 2}, {{0xF0, 0xF7, 0xF0, 0x01, 0x02}, 2},
      {{0xF0, 0x01, 0xF7, 0xF0, 0xF7}, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompleteBlocksLength(c.data.data(), static_cast<int32_t>(c.data.size())),
              c.expected);
  }
}

}  // namespace

}  // namespace telvano
