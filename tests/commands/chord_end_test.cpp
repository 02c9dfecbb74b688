// The test chord ended early by the user or by a lost port, and the commands
// that are held off while a test runs; on a window without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "commands/sysex_file_commands.h"
#include "support/inline_ui_executor.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/link_loss.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/test_transmission.h"
#include "commands/exit_sequence.h"
#include "commands/port_opening.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kNoteOn{0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F};
const Bytes kNoteOff{0x80, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50};
const std::string kNoteOffLine = " < 80 3C 50 40 50 43 50 ";

// Each pause lets "the worker" finish the block in flight; the test's hook
// runs on the given pause after the Note On, as a click served in that pause.
struct ChordFixture : TransferFixture {
  InlineUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};
  int pausesAfterNoteOn = 0;
  std::function<void()> onChordPause;
  int hookAt = 5;
  int closeCallsAtNoteOff = -1;
  // A slow line: a block leaves only after this many pauses; 0: never.
  int pausesPerBlock = 1;
  int pausesOnBlock = 0;

  ChordFixture() {
    openPort();
    options.portName = "ttyUSB0";
    window.onPause = [this](int ms) {
      link.nowMs += ms;
      if (link.writePending && pausesPerBlock > 0 && ++pausesOnBlock >= pausesPerBlock) {
        pausesOnBlock = 0;
        if (link.blocks.back().bytes == kNoteOff) closeCallsAtNoteOff = link.closeCalls;
        link.completeSend();
        dispatch.OnSerialEvent(link, ToCode(SerialEvent::SendDone));
      }
      if (!link.blocks.empty() && link.blocks.back().bytes == kNoteOn &&
          ++pausesAfterNoteOn == hookAt && onChordPause) {
        onChordPause();
      }
    };
  }
  int noteOffs() const {
    int n = 0;
    for (const auto& b : link.blocks) n += b.bytes == kNoteOff ? 1 : 0;
    return n;
  }
  int noteOffLines() const {
    int n = 0;
    for (const auto& l : window.log) n += l == kNoteOffLine ? 1 : 0;
    return n;
  }
};

struct EndCase {
  const char* name;
  std::function<void(ChordFixture&)> end;
};

class ChordEndedByTheUser : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChordEndedByTheUser, SendsTheNoteOffOnceBeforeThePortCloses) {
  ChordFixture f;
  f.onChordPause = [&f] { GetParam().end(f); };

  Button_SendClick(f.ctx, f.window);

  ASSERT_EQ(f.link.blocks.size(), 4u);
  EXPECT_EQ(f.link.blocks.back().bytes, kNoteOff);
  EXPECT_EQ(f.noteOffs(), 1);
  EXPECT_EQ(f.closeCallsAtNoteOff, 0) << "the Note Off left before the port was closed";
  EXPECT_EQ(f.link.closeCalls, 1);
  // The chord did not wait out its two seconds after the end.
  EXPECT_LT(f.pausesAfterNoteOn, 20);
  EXPECT_FALSE(f.state.TestBusy);
  EXPECT_FALSE(f.state.ChordSounding);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ChordEndedByTheUser,
    ::testing::Values(
        EndCase{"Close", [](ChordFixture& f) { Button_OpenClick(f.ctx); }},
        EndCase{"Exit",
                [](ChordFixture& f) {
                  f.window.onProcessPendingWork = [&f] { f.state.LinkClosed = true; };
                  Button4Click(f.ctx, [] {}, [] {});
                }},
        EndCase{"CloseBox", [](ChordFixture& f) { StopLinkBeforeClose(f.ctx, 100); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The port throws away what it has not sent when it closes: however slowly
// the blocks leave (a converter holding the line), the close waits until the
// Note Off has left.
TEST_P(ChordEndedByTheUser, OnASlowLineTheNoteOffStillLeavesBeforeThePortCloses) {
  ChordFixture f;
  f.pausesPerBlock = 150;  // 300 ms a block
  f.hookAt = 2;
  f.onChordPause = [&f] { GetParam().end(f); };

  Button_SendClick(f.ctx, f.window);

  ASSERT_EQ(f.noteOffs(), 1);
  EXPECT_EQ(f.closeCallsAtNoteOff, 0) << "the Note Off left before the port was closed";
}

// A line that never lets the Note On go: the Note Off cannot be taken, and
// the log does not pretend it was sent.
TEST(ChordEnd, ANoteOffThePortDoesNotTakeIsNotLoggedAsSent) {
  ChordFixture f;
  // The stop and program messages leave; from the Note On on, the line holds.
  int left = 0;
  f.window.onPause = [&](int ms) {
    f.link.nowMs += ms;
    if (f.link.writePending && f.link.blocks.back().bytes != kNoteOn) {
      f.link.completeSend();
      f.dispatch.OnSerialEvent(f.link, ToCode(SerialEvent::SendDone));
      ++left;
    }
    if (!f.link.blocks.empty() && f.link.blocks.back().bytes == kNoteOn && ++f.pausesAfterNoteOn == 3) {
      StopLinkBeforeClose(f.ctx, 100);  // the close box: the log stays
    }
  };

  Button_SendClick(f.ctx, f.window);

  EXPECT_EQ(left, 2);
  EXPECT_EQ(f.noteOffs(), 0);
  EXPECT_EQ(f.noteOffLines(), 0) << "no \" < \" line for bytes the port never took";
  EXPECT_NE(std::find(f.window.log.begin(), f.window.log.end(),
                      std::string(kNotSentLead) + " 80 3C 50 40 50 43 50 "),
            f.window.log.end());
  EXPECT_EQ(f.link.closeCalls, 1);
}

TEST(ChordEnd, LostPortEndsTheChordWithoutNoteOffOrItsPauses) {
  ChordFixture f;
  f.onChordPause = [&f] { OnLinkClosed(f.ctx, false); };

  Button_SendClick(f.ctx, f.window);

  EXPECT_EQ(f.noteOffs(), 0);
  EXPECT_EQ(f.noteOffLines(), 0);
  EXPECT_EQ(f.pausesAfterNoteOn, 5) << "no pause after the loss";
  EXPECT_FALSE(f.state.TestBusy);
  EXPECT_FALSE(f.state.PortOpen);
  EXPECT_EQ(f.window.log.back(), " Connection lost: ttyUSB0 ");
}

TEST(ChordEnd, UntouchedChordStillSendsItsNoteOffOnce) {
  ChordFixture f;
  EXPECT_TRUE(Button_SendClick(f.ctx, f.window));
  EXPECT_EQ(f.noteOffs(), 1);
  EXPECT_EQ(f.noteOffLines(), 1);
  EXPECT_EQ(f.link.closeCalls, 0);
}

// A Note Off that does not go out leaves the notes sounding: the test does
// not count as sent, whether the chord ran its course or was ended early.
TEST(ChordEnd, ANoteOffThatDoesNotGoOutIsReportedAsNotSent) {
  {
    SCOPED_TRACE("the chord runs its course on a line that holds the Note On");
    ChordFixture f;
    f.window.onPause = [&f](int ms) {
      f.link.nowMs += ms;
      if (f.link.writePending && f.link.blocks.back().bytes != kNoteOn) {
        f.link.completeSend();
        f.dispatch.OnSerialEvent(f.link, ToCode(SerialEvent::SendDone));
      }
    };
    EXPECT_FALSE(Button_SendClick(f.ctx, f.window));
    EXPECT_EQ(f.noteOffs(), 0);
  }
  {
    SCOPED_TRACE("ended early while the line holds the Note On");
    ChordFixture f;
    bool ended = true;
    f.window.onPause = [&f, &ended](int ms) {
      f.link.nowMs += ms;
      if (f.link.writePending && f.link.blocks.back().bytes != kNoteOn) {
        f.link.completeSend();
        f.dispatch.OnSerialEvent(f.link, ToCode(SerialEvent::SendDone));
      }
      if (!f.link.blocks.empty() && f.link.blocks.back().bytes == kNoteOn &&
          ++f.pausesAfterNoteOn == 3) {
        ended = EndChordEarly(f.ctx);
      }
    };
    Button_SendClick(f.ctx, f.window);
    EXPECT_FALSE(ended);
    EXPECT_EQ(f.noteOffs(), 0);
  }
  {
    SCOPED_TRACE("ended early on a free line");
    ChordFixture f;
    bool ended = false;
    f.onChordPause = [&f, &ended] { ended = EndChordEarly(f.ctx); };
    Button_SendClick(f.ctx, f.window);
    EXPECT_TRUE(ended);
    EXPECT_EQ(f.noteOffs(), 1);
  }
}

// Commands that open a dialog or start traffic would hold the Note Off up:
// while the test runs they are refused, and nothing else happens.
struct HeldOffCase {
  const char* name;
  void (*command)(TransferContext&, WindowOps&);
};

class HeldOffDuringTest : public ::testing::TestWithParam<HeldOffCase> {};

TEST_P(HeldOffDuringTest, IsRefusedWithALineAndABeep) {
  TransferFixture f;
  f.openPort();
  f.state.DataLength = 3;  // something to save
  f.window.openAnswers.push_back(std::string("/nonexistent.syx"));
  f.window.saveAnswers.push_back(std::string("/nonexistent/x.syx"));
  f.state.TestBusy = true;

  GetParam().command(f.ctx, f.window);

  EXPECT_EQ(f.window.effects, (std::vector<std::string>{"log: " + std::string(kWaitForTest), "beep"}));
  EXPECT_FALSE(f.state.DumpArmed);
  EXPECT_EQ(f.state.DataLength, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HeldOffDuringTest,
    ::testing::Values(HeldOffCase{"MemoryDump", [](TransferContext& c, WindowOps&) { Button2Click(c); }},
                      HeldOffCase{"FileOpen", &Bt_LoadClick},
                      HeldOffCase{"FileSave", &Button1Click}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace telvano
