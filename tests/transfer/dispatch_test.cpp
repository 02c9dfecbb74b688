/*
 * Reports serial events to the dispatcher as the worker would and checks which go to the UI
 * thread, whether that is by waiting or by posting, and what each does to the window, the state
 * and the link. The executor runs tasks inline, so results can be checked right after a report.
 * Every DataArrived in these tests must be answered with one receiveDone, whether its bytes are
 * shown, stored, cut or thrown away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/serial_event_dispatch.h"

namespace telvano {

namespace {

// Counts the hand-overs to the UI thread and runs them inline.
class CountingExecutor : public UiExecutor {
 public:
  // Counted even when dropping, so calls says how often a hand-over was asked for and not how
  // often a task ran.
  void runOnUi(const std::function<void()>& task) override {
    ++calls;
    if (!dropping) task();
  }
  // Runs the task even while dropping is set. A test that expects silence during a close therefore
  // gets no help from this method.
  void postToUi(std::function<void()> task) override {
    ++posts;
    task();
  }
  void setDropping(bool on) override { dropping = on; }
  bool isDropping() override { return dropping; }
  int calls = 0;
  int posts = 0;
  bool dropping = false;
};

struct DispatchFixture : TransferFixture {
  CountingExecutor ui;
  // Must stay below ui, since members are built in the order of their declaration and the
  // dispatcher is given both ctx and ui.
  SerialEventDispatch dispatch{ctx, ui};
  void report(SerialEvent event) { dispatch.OnSerialEvent(link, ToCode(event)); }
  // Takes raw codes, so that values outside SerialEvent can be reported too.
  void report(int code) { dispatch.OnSerialEvent(link, code); }
};

TEST(Dispatch, OpenedAndClosedLogAndClosedSetsLinkClosed) {
  DispatchFixture f;
  f.state.LinkClosed = false;
  f.report(SerialEvent::Opened);
  EXPECT_FALSE(f.state.LinkClosed);
  f.report(SerialEvent::Closed);
  EXPECT_TRUE(f.state.LinkClosed);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{"log:  Connected !", "log:  Disconnected !"}));
  EXPECT_EQ(f.ui.calls, 1) << "Opened is handled on the UI thread, with the worker waiting";
  EXPECT_EQ(f.ui.posts, 1) << "Closed is posted: the UI thread may be waiting for the worker";
}

TEST(Dispatch, WhileDroppingDataIsReleasedAndWritesStayStill) {
  // The close is under way: a chunk still gets its receive_done, a SendDone
  // neither sends the next chunk nor puts the line back.
  DispatchFixture f;
  f.openPort();
  f.link.received = {0x90, 0x3C};
  // The running write, the finished transfer and the handshake converter give a SendDone something
  // to do, so that its silence means something.
  f.state.Write.running = true;
  f.state.TransferDone = true;
  ChooseConverter(f.options, ConverterType::RtsHandshake);
  f.ui.setDropping(true);
  f.report(SerialEvent::DataArrived);
  f.report(SerialEvent::SendDone);
  EXPECT_EQ(f.link.receiveDoneCalls, 1);
  EXPECT_TRUE(f.window.effects.empty());
  EXPECT_TRUE(f.link.lines.empty());
  EXPECT_TRUE(f.sleeps.empty());
}

TEST(Dispatch, ModemReportsAndUnknownCodesChangeNothing) {
  DispatchFixture f;
  f.openPort();
  for (int code : {ToCode(SerialEvent::Ring), ToCode(SerialEvent::CarrierOn), ToCode(SerialEvent::CarrierOff), 7, -1, 1000}) f.report(code);
  EXPECT_TRUE(f.window.effects.empty());
  EXPECT_EQ(f.link.receiveDoneCalls, 0);
  EXPECT_TRUE(f.link.blocks.empty());
}

TEST(Dispatch, DataArrivedGoesToTheMonitorAndAlwaysCallsReceiveDone) {
  DispatchFixture f;
  f.openPort();
  f.link.received = {0x90, 0x3C, 0x7F};
  f.report(SerialEvent::DataArrived);
  EXPECT_EQ(f.window.log, (std::vector<std::string>{" > 90  3C  7F "}));
  EXPECT_EQ(f.link.receiveDoneCalls, 1);

  f.state.Settling = true;  // thrown away, but the next read is still asked for
  f.report(SerialEvent::DataArrived);
  EXPECT_EQ(f.window.log.size(), 1u);
  EXPECT_EQ(f.link.receiveDoneCalls, 2);
}

// A whole read of the engine reaches the capture whole; a count beyond the
// engine's buffer is never read past it.
TEST(Dispatch, CountIsCutToTheEnginesReadSize) {
  struct Case {
    int count;
    int32_t stored;
  };
  const Case cases[] = {
      {kMaxReadBytes - 1, kMaxReadBytes - 1},
      {kMaxReadBytes, kMaxReadBytes},
      {kMaxReadBytes + 1, kMaxReadBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    DispatchFixture f;
    f.openPort();
    Button2Click(f.ctx);
    // One F0 and then filler without an F7, so the block stays open and the stored length equals
    // the number of bytes that reached the capture.
    f.link.received.assign(static_cast<std::size_t>(c.count), 0x11);
    f.link.received[0] = 0xF0;
    // A set Settling flag would throw the chunk away and leave the length at 0.
    f.state.Settling = false;
    f.setMultiBlock(true);
    f.report(SerialEvent::DataArrived);
    EXPECT_EQ(f.state.DataLength, c.stored);
    EXPECT_EQ(f.link.receiveDoneCalls, 1);
  }
}

}  // namespace

}  // namespace telvano
