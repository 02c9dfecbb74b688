/*
 * Feeds chunks of MIDI bytes to the receive handler and checks what ends up in the dump buffer,
 * which lines and control changes the window records, and when the capture ends. Most tests open
 * the port, set the block mode, arm with Button2Click and then pass in chunks. An F0 starts the
 * stored block. In single-block mode the F7 ends it, while in multi-block mode Timer1Timer ends it
 * after enough silent ticks. All of this shares the fixture's state, so settings made by hand must
 * follow arming, which resets the length and the done flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/buffer_loading.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

// One capture scenario. Each entry of chunks is a separate call of the handler, because progress
// is logged per chunk and not per byte or per block.
struct CaptureCase {
  const char* name;
  bool multi;
  std::vector<Bytes> chunks;
  // The whole buffer expected at the end, not just what the last chunk added.
  Bytes stored;
  bool finished;                    // TransferDone after the chunks
  std::vector<std::string> progress;  // the " > n " lines, in order
};

class CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

// In MixedChunksSingle, 43 10 is dropped because no F0 has come. The next chunk stores 3 bytes,
// and 7F F7 brings the count to 5 and ends the dump. The F0 41 behind that F7 and the later F0 01
// are not stored.
TEST_P(CaptureTest, StoresWhatTheModeKeeps) {
  const CaptureCase& c = GetParam();
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(c.multi);
  // Arming needs the open port: with a closed one this click only logs a message, and the chunks
  // would go uncaptured.
  Button2Click(f.ctx);
  for (const Bytes& chunk : c.chunks) {
    HandleIncomingBytes(f.ctx, chunk.data(), static_cast<int>(chunk.size()));
  }
  EXPECT_EQ(BufferBytes(f.state), c.stored);
  // The cursor must stand at the end of the stored bytes after every scenario, also when a second
  // F0 restarted the block or nothing was stored.
  EXPECT_EQ(f.state.DataCursor, f.state.DataLength);
  EXPECT_EQ(f.state.TransferDone, c.finished);
  std::vector<std::string> progress;
  for (const auto& line : f.window.log) {
    // Only lines that begin with the prefix count, which leaves out the arming line, the dump's
    // summary and the hint about further data.
    if (line.rfind(" > ", 0) == 0) progress.push_back(line);
  }
  EXPECT_EQ(progress, c.progress);
}

// The counts are stored bytes, not received ones. SecondF0RestartsSingle receives 6 bytes but logs
// 3, as the second F0 throws away the 3 before it. F8 and FE are removed even inside a block,
// while FA, FC and 90 stay. A chunk that stores nothing logs no progress line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureTest,
    ::testing::Values(
        CaptureCase{"MixedChunksSingle", false,
                    {{0x43, 0x10}, {0xF0, 0x43, 0x10}, {0x7F, 0xF7, 0xF0, 0x41}, {0xF0, 0x01}},
                    {0xF0, 0x43, 0x10, 0x7F, 0xF7}, true, {" > 3 ", " > 5 "}},
        CaptureCase{"SecondF0RestartsSingle", false, {{0xF0, 0x01, 0x02, 0xF0, 0x03, 0xF7}},
                    {0xF0, 0x03, 0xF7}, true, {" > 3 "}},
        // The tail of an earlier transmission, F7 included, before the dump.
        CaptureCase{"StrayF7BeforeF0EndsNothing", false, {{0x01, 0xF7}, {0xF0, 0x02}},
                    {0xF0, 0x02}, false, {" > 2 "}},
        CaptureCase{"StrayF7InTheChunkOfTheF0", false,
                    {{0x0F, 0x46, 0x0E, 0x2C, 0x27, 0xF7, 0xF0, 0x43}, {0x00, 0x09, 0xF7}},
                    {0xF0, 0x43, 0x00, 0x09, 0xF7}, true, {" > 2 ", " > 5 "}},
        CaptureCase{"MultiKeepsGapBytes", true, {{0xF0, 0x01, 0xF7, 0x05, 0xF0, 0x02, 0xF7}},
                    {0xF0, 0x01, 0xF7, 0x05, 0xF0, 0x02, 0xF7}, false, {" > 7 "}},
        CaptureCase{"RealTimeDroppedSingle", false, {{0xF0, 0x01, 0xF8, 0x02, 0xFE, 0xF7}},
                    {0xF0, 0x01, 0x02, 0xF7}, true, {" > 4 "}},
        CaptureCase{"RealTimeDroppedMulti", true, {{0xF0, 0x01, 0xF8, 0x02, 0xFE, 0xF7}},
                    {0xF0, 0x01, 0x02, 0xF7}, false, {" > 4 "}},
        CaptureCase{"OtherStatusBytesKept", false, {{0xF0, 0xFA, 0xFC, 0x90, 0xF7}},
                    {0xF0, 0xFA, 0xFC, 0x90, 0xF7}, true, {" > 5 "}},
        CaptureCase{"NothingBeforeF0", true, {{0x01, 0x02}, {0xF8, 0xFE}}, {}, false, {}},
        CaptureCase{"RealTimeOnlyChunkInBlockLogsNothing", true, {{0xF0, 0x01}, {0xFE}, {0xF8}},
                    {0xF0, 0x01}, false, {" > 2 "}},
        CaptureCase{"F0InMultiIsStoredNotRestarted", true, {{0xF0, 0x01}, {0xF0, 0x02}},
                    {0xF0, 0x01, 0xF0, 0x02}, false, {" > 2 ", " > 4 "}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second chunk has 4 bytes, of which 7F F7 are stored (3 + 2 = 5) and F0 41 only cause the
// hint. The window is released before the final count and the summary are logged.
TEST(Capture, SingleBlockEndBeepsEnablesSaveAndDumpAndShowsClose) {
  TransferFixture f;
  f.openPort();
  Button2Click(f.ctx);
  // Taken after arming, so that the list below holds only what the two chunks caused. Button_Send
  // is disabled by the first of them, since arming leaves it enabled for a request.
  const std::size_t mark = f.window.effects.size();
  const Bytes a{0xF0, 0x43, 0x10}, b{0x7F, 0xF7, 0xF0, 0x41};
  HandleIncomingBytes(f.ctx, a.data(), 3);
  HandleIncomingBytes(f.ctx, b.data(), 4);
  EXPECT_EQ(f.window.effectsSince(mark),
            (std::vector<std::string>{"disable Button_Send", "log:  > 3 ", "beep", "enable Button1",
                                      "enable Button2",
                                      "text Button_Open=Close", "log:  > 5 ",
                                      "log:  5 bytes in 1 block (Yamaha 43h) ",
                                      "log:  More data followed the block: tick multi blocks to "
                                      "capture all of it "}));
  EXPECT_FALSE(f.state.InBlock);
  EXPECT_TRUE(f.state.DumpArmed);
}

// The three fields get leftover values first. Otherwise a click that failed to reset them, or that
// wrongly touched the countdown, would go unnoticed.
TEST(Capture, ArmingClearsLogDisablesControlsAndShowsStop) {
  TransferFixture f;
  f.openPort();
  f.state.DataLength = 5;
  f.state.TransferDone = true;
  f.state.BlockIdleTicks = 7;
  Button2Click(f.ctx);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{
                "clear", "text Label4=                                                 ",
                "log:  Run the Bulk Memory Dump function on your MIDI keyboard. ", "beep",
                "disable Button_Send", "disable Button1", "disable Button2", "disable Button3",
                "disable Bt_Load", "disable Bt_Store", "disable CheckBox2",
                // A request may still be sent until the dump begins.
                "enable Button_Send", "text Button_Open=STOP !"}));
  EXPECT_EQ(f.state.DataLength, 0);
  EXPECT_FALSE(f.state.TransferDone);
  EXPECT_TRUE(f.state.DumpArmed);
  EXPECT_EQ(f.state.BlockIdleTicks, 7);  // arming leaves the countdown alone
}

// The log is cleared even though the click is refused, but no control is disabled, so nothing has
// to be restored afterwards.
TEST(Capture, ArmingWithPortClosedOnlySaysOpenPortFirst) {
  TransferFixture f;
  Button2Click(f.ctx);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{"clear", "log:  Open port first ! ", "beep"}));
  EXPECT_FALSE(f.state.DumpArmed);
}

// Nothing is armed here, so the bytes are displayed and not captured. The chunk F8 FE has nothing
// left after filtering and gives no line at all, and FE 0A F8 shrinks to 0A.
TEST(Capture, MonitorShowsHexWithoutRealTimeBytes) {
  TransferFixture f;
  f.openPort();
  const Bytes notes{0x90, 0x3C, 0x7F}, rt{0xF8, 0xFE}, mixed{0xFE, 0x0A, 0xF8};
  HandleIncomingBytes(f.ctx, notes.data(), 3);
  HandleIncomingBytes(f.ctx, rt.data(), 2);
  HandleIncomingBytes(f.ctx, mixed.data(), 3);
  EXPECT_EQ(f.window.log, (std::vector<std::string>{" > 90  3C  7F ", " > 0A "}));
}

// Either flag alone must be enough to discard a chunk, even while a capture is armed. The chunk is
// a complete block, so it would be stored and would end the dump if it got through.
TEST(Capture, SettlingAndSendModeThrowChunksAway) {
  for (int which = 0; which < 2; ++which) {
    TransferFixture f;
    f.openPort();
    Button2Click(f.ctx);
    (which == 0 ? f.state.Settling : f.state.SendMode) = true;
    // Taken after arming and after the flag is set, so any effect found later comes from the
    // chunk.
    const std::size_t mark = f.window.effects.size();
    const Bytes chunk{0xF0, 0x01, 0xF7};
    HandleIncomingBytes(f.ctx, chunk.data(), 3);
    EXPECT_EQ(f.state.DataLength, 0) << which;
    EXPECT_TRUE(f.window.effectsSince(mark).empty()) << which;
  }
}

// The countdown starts at 20 with the chunk that holds the first F0. Five ticks take it to 15, and
// the chunk 02 03 FE leaves it there although its two data bytes raise the length from 2 to 4.
TEST(Capture, MultiBlockCountdownReloadsOnlyOnDataEndingChunks) {
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(true);
  Button2Click(f.ctx);
  const Bytes before{0x01, 0x02};
  HandleIncomingBytes(f.ctx, before.data(), 2);
  EXPECT_EQ(f.state.BlockIdleTicks, 0) << "no countdown before the first F0";

  const Bytes start{0xF0, 0x01};
  HandleIncomingBytes(f.ctx, start.data(), 2);
  EXPECT_EQ(f.state.BlockIdleTicks, 20);
  for (int i = 0; i < 5; ++i) Timer1Timer(f.ctx);
  const Bytes tail{0x02, 0x03, 0xFE};
  HandleIncomingBytes(f.ctx, tail.data(), 3);
  EXPECT_EQ(f.state.BlockIdleTicks, 15) << "a chunk ending in FE does not reload";
  EXPECT_EQ(f.state.DataLength, 4) << "but its data is stored";
}

// In multi-block mode the F7 does not end the dump, since another block may follow. Nineteen ticks
// must leave it open and the twentieth must close it.
TEST(Capture, MultiBlockDumpEndsAfterTwentySilentTicks) {
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(true);
  Button2Click(f.ctx);
  const Bytes block{0xF0, 0x01, 0xF7};
  HandleIncomingBytes(f.ctx, block.data(), 3);
  for (int i = 0; i < 19; ++i) Timer1Timer(f.ctx);
  EXPECT_FALSE(f.state.TransferDone);
  // Set between the nineteenth and the twentieth tick, so the effects compared are those of the
  // ending tick alone.
  const std::size_t mark = f.window.effects.size();
  Timer1Timer(f.ctx);
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_FALSE(f.state.InBlock);
  EXPECT_EQ(f.window.effectsSince(mark),
            (std::vector<std::string>{"beep", "enable Button1", "enable Button2",
                                      "text Button_Open=Close",
                                      "log:  3 bytes in 1 block (Sequential 01h) ", "process"}));
  // Bytes after the end are neither stored nor shown.
  const std::size_t after = f.window.effects.size();
  HandleIncomingBytes(f.ctx, block.data(), 3);
  EXPECT_EQ(f.state.DataLength, 3);
  EXPECT_TRUE(f.window.effectsSince(after).empty());
}

// An instrument of the table answers with a known number of blocks: once
// they have all come, two quiet ticks end the dump, not twenty; a block that
// still comes before then is captured, and the quiet starts again after it.
TEST(Capture, MultiBlockDumpOfKnownBlocksEndsSoonAfterTheLastOne) {
  TransferFixture f;
  f.openPort();
  f.setMultiBlock(true);
  f.options.expectedDumpBlocks = 2;
  Button2Click(f.ctx);
  const Bytes block{0xF0, 0x01, 0xF7};
  HandleIncomingBytes(f.ctx, block.data(), 3);
  // More ticks than the short quiet but fewer than twenty. If the short wait applied before all
  // expected blocks had come, the dump would already end here.
  for (int i = 0; i < kQuietAfterExpectedTicks + 5; ++i) Timer1Timer(f.ctx);
  EXPECT_FALSE(f.state.TransferDone) << "one block of two: the long wait";

  HandleIncomingBytes(f.ctx, block.data(), 3);
  // Stops one tick short of the end. The extra block that follows must restart the quiet, or the
  // next run of ticks would finish the dump too early.
  for (int i = 0; i < kQuietAfterExpectedTicks - 1; ++i) Timer1Timer(f.ctx);
  EXPECT_FALSE(f.state.TransferDone);
  HandleIncomingBytes(f.ctx, block.data(), 3);
  EXPECT_EQ(f.state.DataLength, 9) << "more than expected is captured";
  for (int i = 0; i < kQuietAfterExpectedTicks - 1; ++i) Timer1Timer(f.ctx);
  EXPECT_FALSE(f.state.TransferDone);
  Timer1Timer(f.ctx);
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_EQ(f.state.CapturedBlockEnds, 3);
}

// The buffer limit: a chunk that starts below it is stored whole, the next
// one raises the error box and drops everything.
class CaptureLimitTest : public ::testing::Test {
 protected:
  // Puts the capture in the middle of a block of the given length without feeding over a million
  // bytes. The click comes first because arming sets the length back to 0. InBlock lets the next
  // bytes be stored without a new F0, and length, cursor and progress are kept equal. Only the
  // first buffer byte is written here.
  void fillTo(int32_t length) {
    f.openPort();
    Button2Click(f.ctx);
    f.state.InBlock = true;
    f.state.DataBuffer[0] = 0xF0;
    f.state.DataLength = length;
    f.state.DataCursor = length;
    f.state.Progress = length;
  }
  TransferFixture f;
};

// The limit is compared with the length before the chunk. From MaxDataLength - 1 the 8 bytes are
// taken whole and end at index MaxDataLength + 6. After that a single byte is enough to raise the
// error.
TEST_F(CaptureLimitTest, ChunkBelowLimitStoredWholeNextRaisesOverload) {
  fillTo(MaxDataLength - 1);
  const Bytes eight{1, 2, 3, 4, 5, 6, 7, 8};
  HandleIncomingBytes(f.ctx, eight.data(), 8);
  EXPECT_EQ(f.state.DataLength, MaxDataLength + 7);
  EXPECT_EQ(f.state.DataBuffer[MaxDataLength + 6], 8);

  const std::size_t mark = f.window.effects.size();
  HandleIncomingBytes(f.ctx, eight.data(), 1);
  EXPECT_EQ(f.window.effectsSince(mark),
            (std::vector<std::string>{
                "error:        Buffer overloaded !  (max 1.44 MB)  ", "clear", "text Edit_Data=",
                "text Label4=                                                 ",
                "enable Button_Send", "enable Button1", "enable Button2", "enable Button3",
                "enable Bt_Load", "enable Bt_Store", "enable CheckBox2"}));
  EXPECT_EQ(f.state.DataLength, 0);
  EXPECT_FALSE(f.state.DumpArmed);
  EXPECT_TRUE(f.state.TransferDone);
  // The reset enables the controls but does not touch this caption, unlike the normal end of a
  // dump, which sets it to Close.
  EXPECT_EQ(f.window.texts[Control::Button_Open], "STOP !") << "caption left as it was";

  // Monitor display is back.
  const Bytes note{0x90};
  // With the capture disarmed, the same handler takes the display path again. A line here shows
  // that the overload did not leave reception blocked.
  HandleIncomingBytes(f.ctx, note.data(), 1);
  EXPECT_EQ(f.window.log.back(), " > 90 ");
}

TEST_F(CaptureLimitTest, ChunkLargerThanTheSpareRoomRaisesOverloadInsteadOfBeingCut) {
  // Starts below the limit, but 255 bytes do not fit into the 16 spare ones.
  fillTo(MaxDataLength - 1);
  // No F7 among the bytes, so the block cannot end inside this chunk and the overload is the one
  // way out.
  const Bytes big(255, 0x11);
  HandleIncomingBytes(f.ctx, big.data(), static_cast<int>(big.size()));
  EXPECT_EQ(f.window.effectsMatching({"error"}),
            std::vector<std::string>{"error:        Buffer overloaded !  (max 1.44 MB)  "});
  EXPECT_EQ(f.state.DataLength, 0);
  EXPECT_TRUE(f.state.TransferDone);
}

TEST_F(CaptureLimitTest, StateIsResetOnlyAfterTheBoxIsDismissed) {
  fillTo(MaxDataLength);
  // Starts at a value no length can have, so the check also fails if the error callback never
  // runs.
  int32_t lengthWhileBoxUp = -1;
  // Runs while the error box is up. It must still see the full length, because the reset follows
  // the box and does not precede it.
  f.window.onError = [&] { lengthWhileBoxUp = f.state.DataLength; };
  const Bytes one{0x01};
  HandleIncomingBytes(f.ctx, one.data(), 1);
  EXPECT_EQ(lengthWhileBoxUp, MaxDataLength);
  EXPECT_EQ(f.state.DataLength, 0);
}

TEST_F(CaptureLimitTest, FinishedDumpAtTheLimitSurvivesStrayBytes) {
  // A dump whose F7 lands in the overhang is finished and complete; the
  // active sensing that follows must not destroy it before it is saved.
  fillTo(MaxDataLength - 1);
  const Bytes end{0x11, 0x22, 0xF7};
  HandleIncomingBytes(f.ctx, end.data(), 3);
  // Asserted, because the rest only has meaning for a finished dump: an unfinished one at this
  // length would raise the overload on the next byte.
  ASSERT_TRUE(f.state.TransferDone);
  ASSERT_EQ(f.state.DataLength, MaxDataLength + 2);
  const std::size_t mark = f.window.effects.size();
  const Bytes sensing{0xFE}, junk{0x90, 0x3C};
  HandleIncomingBytes(f.ctx, sensing.data(), 1);
  // These two bytes cause the hint. The FE before them is real-time data and causes nothing.
  HandleIncomingBytes(f.ctx, junk.data(), 2);
  EXPECT_EQ(f.state.DataLength, MaxDataLength + 2);
  EXPECT_EQ(f.state.DataBuffer[MaxDataLength + 1], 0xF7);
  // Only the hint that the dump went on past its block.
  EXPECT_EQ(f.window.effectsSince(mark),
            (std::vector<std::string>{"log:  More data followed the block: tick multi blocks to "
                                      "capture all of it "}));
}

// Here the F7 is stored but the twenty ticks end the dump, so the protection of finished data must
// not depend on how the dump ended. The length is MaxDataLength - 1 + 3, already past the limit
// when the FE arrives.
TEST_F(CaptureLimitTest, MultiBlockDumpEndedByCountdownAtTheLimitKeepsData) {
  f.setMultiBlock(true);
  fillTo(MaxDataLength - 1);
  const Bytes tail{0x01, 0x02, 0xF7};
  HandleIncomingBytes(f.ctx, tail.data(), 3);
  for (int i = 0; i < 20; ++i) Timer1Timer(f.ctx);
  ASSERT_TRUE(f.state.TransferDone);
  const Bytes sensing{0xFE};
  HandleIncomingBytes(f.ctx, sensing.data(), 1);
  EXPECT_EQ(f.state.DataLength, MaxDataLength + 2);
}

}  // namespace

}  // namespace telvano
