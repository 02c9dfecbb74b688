// Received chunks are handed to the UI thread without the worker waiting:
// queued, then handled chunk by chunk when the UI thread gets to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/queue_ui_executor.h"
#include "support/transfer_fixture.h"
#include "transfer/dump_capture.h"
#include "transfer/serial_event_dispatch.h"

namespace telvano {

namespace {

// The test's thread plays the worker (it reports) and the UI thread (it runs
// what was queued) in turn.
struct HandoverFixture : TransferFixture {
  QueueUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};

  HandoverFixture() { openPort(); }
  void arrive(std::vector<uint8_t> bytes) {
    link.received = std::move(bytes);
    dispatch.OnSerialEvent(link, ToCode(SerialEvent::DataArrived));
  }
};

TEST(ChunkHandover, QueuedChunksAreHandledInTheirOrderByOneHandOver) {
  HandoverFixture f;
  f.arrive({0x90, 0x3C});
  f.arrive({0x7F});
  f.arrive({0x80, 0x3C, 0x00});
  EXPECT_EQ(f.link.receiveDoneCalls, 3) << "the worker reads on without waiting for the UI";
  EXPECT_TRUE(f.window.log.empty());

  EXPECT_EQ(f.ui.runPending(), 1) << "one hand-over carries all three";
  EXPECT_EQ(f.window.log,
            (std::vector<std::string>{" > 90  3C ", " > 7F ", " > 80  3C  00 "}));

  f.arrive({0xFE, 0x01});
  EXPECT_EQ(f.ui.runPending(), 1) << "the next chunk behind an empty queue asks again";
  EXPECT_EQ(f.window.log.back(), " > 01 ");
}

TEST(ChunkHandover, ACaptureStillSeesEachChunkOnItsOwn) {
  // Single-block mode: the F7 ends the dump and the rest of its chunk is not
  // looked at; a progress line follows each chunk that stored bytes, and the
  // dump's summary and the hint about the data after it follow its end.
  HandoverFixture f;
  Button2Click(f.ctx);
  const std::size_t start = f.window.log.size();
  f.arrive({0xF0, 0x41, 0x10});
  f.arrive({0x42, 0xF7, 0x99});
  f.arrive({0xF0, 0x01});
  f.ui.runPending();
  EXPECT_EQ(std::vector<std::string>(f.window.log.begin() + start, f.window.log.end()),
            (std::vector<std::string>{
                " > 3 ", " > 5 ", " 5 bytes in 1 block (Roland 41h) ",
                " More data followed the block: tick multi blocks to capture all of it "}));
  EXPECT_EQ(f.state.DataLength, 5);
  EXPECT_TRUE(f.state.TransferDone);
}

TEST(ChunkHandover, AStopWinsOverChunksStillQueued) {
  HandoverFixture f;
  f.arrive({0x90, 0x3C});
  f.arrive({0x7F});
  f.ui.setDropping(true);  // the close command, before the UI got to them
  f.ui.runPending();
  EXPECT_TRUE(f.window.effects.empty());
  EXPECT_EQ(f.link.receiveDoneCalls, 2);

  // The next connection's chunks are not stuck behind the dropped ones.
  f.ui.setDropping(false);
  f.arrive({0x11});
  f.ui.runPending();
  EXPECT_EQ(f.window.log, (std::vector<std::string>{" > 11 "}));
}

TEST(ChunkHandover, ClosedComesAfterTheConnectionsLastChunks) {
  HandoverFixture f;
  // A line that hangs up ends the connection by itself: its last chunks are
  // still shown, before the end.
  f.arrive({0x90});
  f.arrive({0x91});
  f.dispatch.OnSerialEvent(f.link, ToCode(SerialEvent::Closed));
  EXPECT_FALSE(f.state.LinkClosed);
  f.ui.runPending();
  EXPECT_EQ(f.window.log, (std::vector<std::string>{" > 90 ", " > 91 ", " Disconnected !"}));
  EXPECT_TRUE(f.state.LinkClosed);
}

TEST(ChunkHandover, ChunksBehindAnErrorBoxWaitUntilItIsDismissed) {
  // The overload's error box serves the window, which runs queued work; the
  // chunks behind the one that raised it, and a Closed, must not be handled
  // inside the box: the state is reset only after it.
  HandoverFixture f;
  Button2Click(f.ctx);
  f.state.DataLength = MaxDataLength;
  std::vector<std::string> logInBox;
  f.window.onError = [&] {
    f.arrive({0x22});  // read meanwhile: asks for a hand-over of its own
    f.dispatch.OnSerialEvent(f.link, ToCode(SerialEvent::Closed));
    f.ui.runPending();  // the box's event loop
    logInBox = f.window.log;
  };
  f.arrive({0xF0, 0x01});
  f.arrive({0x21});
  f.ui.runPending();

  EXPECT_EQ(logInBox, (std::vector<std::string>{" Run the Bulk Memory Dump function on your MIDI keyboard. "}));
  // After the box: the reset (which clears the log), then the chunks as the
  // monitor shows them now that nothing is armed, then the end.
  EXPECT_EQ(f.window.log, (std::vector<std::string>{" > 21 ", " > 22 ", " Disconnected !"}));
  EXPECT_FALSE(f.state.DumpArmed);
  EXPECT_TRUE(f.state.LinkClosed);
}

}  // namespace

}  // namespace telvano
