/*
 * Checks the text and the progress bar that accompany a captured dump: the summary of its blocks,
 * the hint that more data followed, and the byte count shown while it arrives. Chunks go in
 * through Feed after Button2Click has armed the capture. A single-block dump is described at its
 * F7, and a multi-block dump once twenty timer ticks pass without data. The tests then read the
 * fake window's log or its recorded progress.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/dump_report.h"
#include "transfer/link_loss.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using Progress = FakeWindow::Progress;

// A correct Roland DT1 (the GS reset) and a Yamaha bulk dump whose checksum
// byte was changed.
const Bytes kRoland = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
// The data bytes 01 02 03 add up to 6, so the correct checksum is 128 - 6 = 7A hex. The 7B here is
// one too high.
const Bytes kYamahaBad = {0xF0, 0x43, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03, 0x7B, 0xF7};

// One call is one received chunk. How a test splits its bytes over calls decides the progress
// lines it gets.
void Feed(TransferFixture& f, const Bytes& bytes) {
  HandleIncomingBytes(f.ctx, bytes.data(), static_cast<int>(bytes.size()));
}

// Lines that are neither the count lines nor the arming line.
std::vector<std::string> ReportLines(const FakeWindow& w) {
  std::vector<std::string> out;
  for (const std::string& l : w.log) {
    if (l.rfind(" > ", 0) == 0 || l.find("Bulk Memory Dump") != std::string::npos) continue;
    out.push_back(l);
  }
  return out;
}

// The split gives counts of 6 and 11. The Roland checksum holds because 40 00 7F 00 add up to BF
// hex, and the 41 brings the low seven bits to zero.
TEST(DumpReport, SingleBlockEndDescribesTheBlockAfterItsLastCount) {
  TransferFixture f;
  f.openPort();
  Button2Click(f.ctx);
  Feed(f, Bytes(kRoland.begin(), kRoland.begin() + 6));
  Feed(f, Bytes(kRoland.begin() + 6, kRoland.end()));
  const std::vector<std::string> expected = {" > 6 ", " > 11 ",
                                             " 11 bytes in 1 block (Roland 41h) ",
                                             " Checksums correct in 1 block "};
  // Guards the end() - 4 below, which would be invalid on a shorter log.
  ASSERT_GE(f.window.log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(f.window.log.end() - 4, f.window.log.end()), expected);
}

// The total of 24 is 11 + 2 + 11, so the bytes between the blocks are counted in it and also
// reported on their own. Blocks are numbered from 1, which makes the Yamaha dump block 2.
TEST(DumpReport, MultiBlockEndDescribesEveryBlockAndTheBytesBetween) {
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(true);
  Button2Click(f.ctx);
  Feed(f, kRoland);
  Feed(f, {0x90, 0x3C});  // between the blocks
  Feed(f, kYamahaBad);
  for (int i = 0; i < 20; ++i) Timer1Timer(f.ctx);
  ASSERT_TRUE(f.state.TransferDone);
  EXPECT_EQ(ReportLines(f.window),
            (std::vector<std::string>{" 24 bytes in 2 blocks (Roland 41h, Yamaha 43h) ",
                                      " 2 bytes outside SysEx blocks ",
                                      " Checksum wrong in block 2 "}));
}

// The three bytes without an F7 still count as a block (11 + 3 = 14 bytes in 2 blocks), but not
// among those with a correct checksum. Roland is named once although both blocks carry 41.
TEST(DumpReport, MultiBlockDumpCutAtTheEndSaysSo) {
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(true);
  Button2Click(f.ctx);
  Feed(f, kRoland);
  Feed(f, {0xF0, 0x41, 0x10});
  for (int i = 0; i < 20; ++i) Timer1Timer(f.ctx);
  EXPECT_EQ(ReportLines(f.window),
            (std::vector<std::string>{" 14 bytes in 2 blocks (Roland 41h) ",
                                      " Block 2 is cut short ",
                                      " Checksums correct in 1 block "}));
}

TEST(DumpReport, EmptyDumpIsNotDescribed) {
  TransferFixture f;
  f.openPort();
  Button2Click(f.ctx);
  Feed(f, {0xF7});  // the end of something earlier: no dump yet
  EXPECT_FALSE(f.state.TransferDone);
  // With no F0 received, neither an F7 nor the timer has a dump to end, so the loss of the link is
  // used to end the armed capture.
  EndTransfersOnLinkLoss(f.ctx);  // ends the capture with nothing in it
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_TRUE(ReportLines(f.window).empty());
}

struct AfterBlockCase {
  const char* name;
  bool multi;
  std::vector<Bytes> chunks;  // after Button2Click
  int hints;                  // how often the hint is logged
};

class AfterBlockTest : public ::testing::TestWithParam<AfterBlockCase> {};

TEST_P(AfterBlockTest, HintsOncePerDump) {
  const AfterBlockCase& c = GetParam();
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(c.multi);
  Button2Click(f.ctx);
  for (const Bytes& chunk : c.chunks) Feed(f, chunk);
  int hints = 0;
  // Adds 1 for each matching line. Counting, and not just searching, catches a hint that is
  // repeated for every later chunk.
  for (const std::string& l : f.window.log) hints += l == kMoreDataFollowed;
  EXPECT_EQ(hints, c.hints);
}

// LaterChunks sends two more chunks after the end and still expects one hint. Clock and sensing
// bytes (F8, FE) are no further data, nor are bytes that came before the F0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AfterBlockTest,
    ::testing::Values(
        AfterBlockCase{"RestOfTheSameChunk", false, {{0xF0, 0x01, 0xF7, 0xF0}}, 1},
        AfterBlockCase{"LaterChunks", false, {{0xF0, 0x01, 0xF7}, {0xF0, 0x02}, {0x03, 0xF7}}, 1},
        AfterBlockCase{"OnlyClockAndSensingAfter", false,
                       {{0xF0, 0x01, 0xF7, 0xFE}, {0xF8, 0xFE}}, 0},
        AfterBlockCase{"NothingAfter", false, {{0xF0, 0x01, 0xF7}}, 0},
        AfterBlockCase{"BytesBeforeTheBlockAreNoHint", false, {{0x05, 0x06}, {0xF0, 0xF7}}, 0},
        AfterBlockCase{"MultiBlockModeKeepsEverything", true,
                       {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The hint is given once per dump, so arming has to allow it again. In each round the 90 behind
// the F7 causes it and the 91 in the next chunk must not repeat it.
TEST(DumpReport, HintComesBackForTheNextDump) {
  TransferFixture f;
  f.openPort();
  for (int dump = 0; dump < 2; ++dump) {
    Button2Click(f.ctx);  // clears the log
    Feed(f, {0xF0, 0x01, 0xF7, 0x90});
    Feed(f, {0x91});
    int hints = 0;
    for (const std::string& l : f.window.log) hints += l == kMoreDataFollowed;
    EXPECT_EQ(hints, 1) << "dump " << dump;
  }
}

TEST(DumpProgress, CaptureShowsBytesSoFarThenEmpties) {
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(true);
  Button2Click(f.ctx);
  // Removes what arming recorded, so the list below holds the calls made by the chunks alone.
  f.window.progressCalls.clear();
  Feed(f, {0x01});  // before the block: nothing arrives for the dump
  Feed(f, {0xF0, 0x01, 0x02});
  Feed(f, {0xFE});  // real time only: no change
  Feed(f, {0x03, 0xF7});
  // Four chunks but two calls: 3 bytes after the first F0 chunk, then 3 + 2 = 5. Chunks that store
  // nothing leave the bar alone.
  EXPECT_EQ(f.window.progressCalls, (std::vector<Progress>{{3, 0}, {5, 0}}));
  for (int i = 0; i < 20; ++i) Timer1Timer(f.ctx);
  EXPECT_EQ(f.window.progress, (Progress{0, 0}));
}

// The F7 itself empties the bar in this mode, with no timer tick needed.
TEST(DumpProgress, SingleBlockEndEmptiesTheBar) {
  TransferFixture f;
  f.openPort();
  Button2Click(f.ctx);
  Feed(f, {0xF0, 0x01});
  EXPECT_EQ(f.window.progress, (Progress{2, 0}));
  Feed(f, {0x02, 0xF7});
  EXPECT_EQ(f.window.progress, (Progress{0, 0}));
}

}  // namespace

}  // namespace telvano
