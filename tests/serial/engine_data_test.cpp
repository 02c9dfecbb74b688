// The engine's data path over a pseudo-terminal: what it reads and writes,
// how it cuts the input into chunks, and the order of its reports.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "support/pty_pair.h"
#include "report_recorder.h"
#include "serial/tserial_event.h"

namespace telvano {

using namespace std::chrono_literals;

namespace {

using enum SerialEvent;

std::vector<uint8_t> Bytes(std::size_t count, uint8_t first = 0) {
  std::vector<uint8_t> out(count);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// An engine connected to a fresh pseudo-terminal, reading chunks of 8 bytes
// as the tool does.
class EngineOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.set_handler(recorder.handler());
    engine.set_receive_size(8);
  }
  void TearDown() override { engine.close_port(); }

  void Open() {
    ASSERT_EQ(engine.open_port(pty.path().c_str(), 38400, 0, 8, false), SerialLink::kOpenOk);
    ASSERT_TRUE(recorder.wait_for(Opened));
  }
  // Long enough for a report that should not come to have come: several read
  // gaps and many write drain checks.
  static void Quiet() { std::this_thread::sleep_for(300ms); }

  PtyPair pty;
  ReportRecorder recorder;
  Tserial_event engine;
};

TEST_F(EngineOverPty, EveryByteValuePassesUnchangedBothWays) {
  Open();
  const std::vector<uint8_t> all = Bytes(256);

  // Towards the device, in two blocks, since a block holds at most 255 bytes.
  engine.send_block(all.data(), 128);
  ASSERT_TRUE(recorder.wait_for(SendDone, 1));
  engine.send_block(all.data() + 128, 128);
  ASSERT_TRUE(recorder.wait_for(SendDone, 2));
  EXPECT_EQ(pty.read(256), all);

  // From the device: XON/XOFF, CR/LF, 0x7F, the interrupt and end-of-file
  // characters and 0xFF must all arrive as they are, in chunks of at most 8.
  ASSERT_TRUE(pty.write(all));
  ASSERT_TRUE(recorder.wait_for_bytes(256));
  EXPECT_EQ(recorder.received(), all);
  for (const auto& r : recorder.reports()) {
    if (r.code == DataArrived) {
      EXPECT_GE(r.bytes.size(), 1u);
      EXPECT_LE(r.bytes.size(), 8u);
    }
  }
}

TEST_F(EngineOverPty, ShortBurstArrivesAsOneChunkAfterTheGap) {
  Open();
  ASSERT_TRUE(pty.write(Bytes(5, 0xF0)));
  const auto written = ReportRecorder::Clock::now();
  ASSERT_TRUE(recorder.wait_for(DataArrived));
  Quiet();

  const auto reports = recorder.reports();
  ASSERT_EQ(recorder.count(DataArrived), 1);
  const auto& chunk = reports.back();
  EXPECT_EQ(chunk.bytes, Bytes(5, 0xF0));
  // Not before 80 ms of silence after the last byte; the upper bound only
  // says "soon", not how soon.
  EXPECT_GE(chunk.at - written, 79ms);
  EXPECT_LT(chunk.at - written, 2s);
}

TEST_F(EngineOverPty, FullChunkIsHandedOverAndTheRestAfterTheGap) {
  Open();
  ASSERT_TRUE(pty.write(Bytes(10)));
  ASSERT_TRUE(recorder.wait_for(DataArrived, 2));
  Quiet();

  std::vector<std::vector<uint8_t>> chunks;
  for (const auto& r : recorder.reports()) {
    if (r.code == DataArrived) chunks.push_back(r.bytes);
  }
  EXPECT_EQ(chunks, (std::vector<std::vector<uint8_t>>{Bytes(8), Bytes(2, 8)}));
}

TEST_F(EngineOverPty, SizeAbove256ReadsUpTo256) {
  engine.set_receive_size(1000);
  Open();
  ASSERT_TRUE(pty.write(Bytes(256)));
  ASSERT_TRUE(pty.write(Bytes(44)));
  ASSERT_TRUE(recorder.wait_for_bytes(300));
  for (const auto& r : recorder.reports()) EXPECT_LE(r.bytes.size(), 256u);
  EXPECT_EQ(recorder.reports()[1].bytes.size(), 256u);
}

TEST_F(EngineOverPty, NextChunkOnlyAfterReceiveDoneAndOnlyOneForTwoCalls) {
  recorder.auto_receive_done = false;
  Open();
  ASSERT_TRUE(pty.write(Bytes(3, 1)));
  ASSERT_TRUE(recorder.wait_for(DataArrived));

  // Held back until the chunk has been taken.
  ASSERT_TRUE(pty.write(Bytes(3, 4)));
  Quiet();
  EXPECT_EQ(recorder.count(DataArrived), 1);

  // Two calls for one chunk start a single read.
  engine.receive_done();
  engine.receive_done();
  ASSERT_TRUE(recorder.wait_for(DataArrived, 2));
  ASSERT_TRUE(pty.write(Bytes(3, 7)));
  Quiet();
  EXPECT_EQ(recorder.count(DataArrived), 2);
  EXPECT_EQ(recorder.received(), Bytes(6, 1));

  // A second call while the read is still gathering its chunk must not start
  // it over: the bytes already taken in would be lost.
  engine.receive_done();
  std::this_thread::sleep_for(20ms);
  engine.receive_done();
  ASSERT_TRUE(recorder.wait_for(DataArrived, 3));
  EXPECT_EQ(recorder.reports().back().bytes, Bytes(3, 7));
}

TEST_F(EngineOverPty, StopIsServedBeforeDataThatIsAlreadyWaiting) {
  // While the handler holds the worker, a full chunk reaches the outstanding
  // read and a stop is asked for. The stop comes first: the chunk is never
  // reported.
  recorder.then = [&](SerialLink& link, SerialEvent code) {
    if (code != SendDone) return;
    EXPECT_TRUE(pty.write(Bytes(8)));
    std::this_thread::sleep_for(50ms);
    link.close_port();
  };
  Open();
  const uint8_t one = 0x90;
  engine.send_block(&one, 1);
  ASSERT_TRUE(recorder.wait_for(Closed));
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, SendDone, Closed}));
}

TEST_F(EngineOverPty, BlocksOfUpTo255BytesAreSentAndLargerOnesDropped) {
  Open();
  struct Case {
    int32_t length;
    bool accepted;
  };
  const Case cases[] = {{0, true}, {255, true}, {256, false}, {1, true}};
  const std::vector<uint8_t> data = Bytes(256, 0x10);
  int doneReports = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    engine.send_block(data.data(), c.length);
    if (c.accepted) {
      ASSERT_TRUE(recorder.wait_for(SendDone, ++doneReports));
      EXPECT_EQ(pty.read(c.length), Bytes(c.length, 0x10));
    } else {
      Quiet();
      EXPECT_EQ(recorder.count(SendDone), doneReports);
    }
    // Nothing beyond the block itself reached the line.
    EXPECT_TRUE(pty.read(1, 50ms).empty());
  }
  engine.send_block(nullptr, 4);
  Quiet();
  EXPECT_EQ(recorder.count(SendDone), doneReports);
}

TEST_F(EngineOverPty, BlockOfferedWhileOneIsPendingIsDropped) {
  // Both are offered while the worker is still busy with Opened, so the first
  // cannot have been written yet.
  recorder.then = [](SerialLink& link, SerialEvent code) {
    if (code != Opened) return;
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {4, 5, 6};
    link.send_block(first, 3);
    link.send_block(second, 3);
  };
  Open();
  ASSERT_TRUE(recorder.wait_for(SendDone));
  Quiet();
  EXPECT_EQ(recorder.count(SendDone), 1);
  EXPECT_EQ(pty.read(6, 300ms), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(EngineOverPty, HangUpWhileNoReadIsOutstandingEndsTheConnection) {
  recorder.auto_receive_done = false;
  Open();
  ASSERT_TRUE(pty.write(Bytes(2)));
  ASSERT_TRUE(recorder.wait_for(DataArrived));
  pty.closeMaster();
  ASSERT_TRUE(recorder.wait_for(Closed));
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, DataArrived, Closed}));
}

// The converter pulled within the 80 ms gap of a read: the bytes the worker
// has taken from the line (the final F7 of a dump, say) still reach the
// handler, and Closed comes after them. (What the line had not yet given up
// dies with it, in the kernel, as on a real port.)
TEST_F(EngineOverPty, BytesReadJustBeforeAHangUpArriveBeforeClosed) {
  Open();
  const std::vector<uint8_t> tail{0x10, 0x20, 0x30, 0x40, 0x50, 0xF7};
  ASSERT_TRUE(pty.write(tail));
  // The worker takes them at once, then waits for the 80 ms gap.
  std::this_thread::sleep_for(20ms);
  pty.closeMaster();
  ASSERT_TRUE(recorder.wait_for(Closed));
  EXPECT_EQ(recorder.received(), tail);
  const auto codes = recorder.codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), Closed);
}

TEST_F(EngineOverPty, HangUpEndsTheConnectionAndTheNextOneIsUndisturbed) {
  Open();
  pty.closeMaster();
  ASSERT_TRUE(recorder.wait_for(Closed));
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, Closed}));
  EXPECT_FALSE(engine.set_line(38400, false, false));

  // The worker has ended by itself; this stop request comes too late for it
  // and must not end the next connection.
  const auto before = ReportRecorder::Clock::now();
  engine.close_port();
  EXPECT_LT(ReportRecorder::Clock::now() - before, 400ms);

  PtyPair next;
  ASSERT_EQ(engine.open_port(next.path().c_str(), 38400, 0, 8, false), SerialLink::kOpenOk);
  ASSERT_TRUE(recorder.wait_for(Opened, 2));
  ASSERT_TRUE(next.write(Bytes(3)));
  ASSERT_TRUE(recorder.wait_for(DataArrived));
  EXPECT_EQ(recorder.count(Closed), 1);
  engine.close_port();
  ASSERT_TRUE(recorder.wait_for(Closed, 2));
}

TEST_F(EngineOverPty, CloseReportsClosedAfterThePortIsLetGo) {
  // Inside Closed the port must already be free for someone else.
  bool freeAtClosed = false;
  recorder.then = [&](SerialLink&, SerialEvent code) {
    if (code != Closed) return;
    Tserial_event other;
    freeAtClosed = other.open_port(pty.path().c_str(), 38400, 0, 8, false) == 0;
    other.close_port();
  };
  Open();
  engine.close_port();
  ASSERT_TRUE(recorder.wait_for(Closed));
  EXPECT_TRUE(freeAtClosed);
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, Closed}));
}

}  // namespace

}  // namespace telvano
