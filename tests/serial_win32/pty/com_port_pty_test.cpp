// The engine on Wine's COM port over a Linux pseudo-terminal, with
// wine_pty_peer.py at the other end: the line settings as the Linux side sees
// them, the read rule, writes held back by a peer that does not read, both
// directions at once, a close in the middle of a transfer, and a hang-up.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "serial/report_recorder.h"
#include "serial/converter.h"
#include "serial/tserial_event.h"
#include "wine_peer.h"

namespace telvano {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Pattern(std::size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

class ComPortPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A line of its own: nothing a test left behind reaches the next.
    ASSERT_EQ(AskPeer("fresh"), "ok");
    engine.set_handler(recorder.handler());
    engine.set_receive_size(8);
  }
  void TearDown() override {
    engine.close_port();
    if (recorder.count(SerialEvent::Opened) > 0) {
      EXPECT_TRUE(recorder.wait_for(SerialEvent::Closed));
    }
  }

  void open(ConverterType type) {
    ASSERT_EQ(engine.open_port(kPeerPort, OpeningSpeed(type), 0, 8, false), SerialLink::kOpenOk)
        << SystemErrorText(engine.last_open_failure().error);
    ApplyReceiveLine(engine, type);
    ASSERT_TRUE(recorder.wait_for(SerialEvent::Opened));
  }

  // Writes the bytes in blocks of `block`, each offered from the SendDone of
  // the one before, as a memory write does.
  void write_paced(const std::vector<uint8_t>& bytes, std::size_t block) {
    auto next = std::make_shared<std::size_t>(0);
    auto offer = [&bytes, block, next](SerialLink& link) {
      if (*next >= bytes.size()) return;
      const std::size_t n = std::min(block, bytes.size() - *next);
      if (link.send_block(bytes.data() + *next, static_cast<int32_t>(n))) *next += n;
    };
    recorder.then = [offer](SerialLink& link, SerialEvent e) {
      if (e == SerialEvent::SendDone) offer(link);
    };
    offer(engine);
  }

  // True once no SendDone has come for 300 ms (the line is full), within 10 s.
  bool wait_until_writes_stall() {
    int last = -1;
    for (int turn = 0; turn < 100; ++turn) {
      const int now = recorder.count(SerialEvent::SendDone);
      if (now == last) return true;
      last = now;
      std::this_thread::sleep_for(300ms);
    }
    return false;
  }

  Tserial_event engine;
  ReportRecorder recorder;
};

// What Wine makes of each converter's line, read on the Linux side (31250 Bd
// Wine cannot give: it keeps 38400).
TEST_F(ComPortPtyTest, ConverterLinesAsTheLinuxSideSeesThem) {
  open(ConverterType::CtsHandshake);
  EXPECT_EQ(AskPeer("settings"), "ospeed=38400 ispeed=38400 crtscts=1 csize=3 raw=1");
  engine.close_port();
  ASSERT_TRUE(recorder.wait_for(SerialEvent::Closed));

  open(ConverterType::RtsHandshake);
  EXPECT_EQ(AskPeer("settings"), "ospeed=38400 ispeed=38400 crtscts=0 csize=3 raw=1");
  EnterWriteLine(engine, ConverterType::RtsHandshake, [](int) {});
  EXPECT_EQ(AskPeer("settings"), "ospeed=19200 ispeed=19200 crtscts=0 csize=3 raw=1");
  LeaveWriteLine(engine, ConverterType::RtsHandshake, [](int) {});
  EXPECT_EQ(AskPeer("settings"), "ospeed=38400 ispeed=38400 crtscts=0 csize=3 raw=1");
}

// The first byte is waited for without limit; a short burst then arrives as
// one chunk once 80 ms have passed without a byte; a long one in chunks of
// the read's size, in order.
TEST_F(ComPortPtyTest, ReadsEndAtTheirSizeOr80msAfterTheLastByte) {
  open(ConverterType::CtsHandshake);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(recorder.count(SerialEvent::DataArrived), 0);

  const std::vector<uint8_t> burst = {0xF0, 0x41, 0x10, 0x42, 0x12};
  ASSERT_EQ(AskPeer("send " + Hex(burst)), "ok");
  const Clock::time_point sent = Clock::now();
  ASSERT_TRUE(recorder.wait_for_bytes(burst.size()));
  const auto reports = recorder.reports();
  ASSERT_EQ(recorder.count(SerialEvent::DataArrived), 1);
  EXPECT_EQ(recorder.received(), burst);
  const auto after = reports.back().at - sent;
  EXPECT_GE(after, 60ms) << "the read waits for the gap";
  EXPECT_LT(after, 1000ms);

  const std::vector<uint8_t> dump = Pattern(300, 3);
  ASSERT_EQ(AskPeer("send " + Hex(dump)), "ok");
  ASSERT_TRUE(recorder.wait_for_bytes(burst.size() + dump.size()));
  std::vector<uint8_t> all = burst;
  all.insert(all.end(), dump.begin(), dump.end());
  EXPECT_EQ(recorder.received(), all);
  for (const auto& r : recorder.reports()) EXPECT_LE(r.bytes.size(), 8u);
}

// While the other end reads nothing, the line fills and the writes stop:
// no SendDone comes and a further block is refused; what the line took
// arrives whole and in order. (Wine goes on with a write the full line held
// back only now and then once the line has room again, so the rest of the
// write is not waited for here.)
TEST_F(ComPortPtyTest, WritesWaitWhileTheOtherEndDoesNotRead) {
  open(ConverterType::CtsHandshake);
  const std::vector<uint8_t> block = Pattern(255, 11);
  EXPECT_FALSE(engine.send_block(block.data(), 256)) << "256 bytes are one too many";

  const std::vector<uint8_t> data = Pattern(1000 * 255, 5);
  write_paced(data, 255);
  ASSERT_TRUE(wait_until_writes_stall());
  const int done = recorder.count(SerialEvent::SendDone);
  EXPECT_LT(done, 1000) << "the line took everything without being read";
  EXPECT_FALSE(engine.send_block(block.data(), 10)) << "a block is still being written";

  const std::string got = AskPeer("read " + std::to_string(data.size()) + " 2000");
  const std::size_t taken = got.size() / 2;
  EXPECT_GE(taken, std::size_t(done) * 255);
  EXPECT_TRUE(got == Hex(std::vector<uint8_t>(data.begin(), data.begin() + long(taken))))
      << "the bytes came out of order or changed";
}

TEST_F(ComPortPtyTest, ReadsAndWritesAtOnce) {
  open(ConverterType::CtsHandshake);
  const std::vector<uint8_t> out = Pattern(40 * 100, 1);
  const std::vector<uint8_t> in = Pattern(3000, 2);
  ASSERT_EQ(AskPeer("sendlater 0 " + Hex(in)), "ok");
  write_paced(out, 100);
  EXPECT_TRUE(AskPeer("read " + std::to_string(out.size()) + " 20000") == Hex(out));
  ASSERT_TRUE(recorder.wait_for_bytes(in.size(), 10s));
  EXPECT_TRUE(recorder.received() == in);
  EXPECT_TRUE(recorder.wait_for(SerialEvent::SendDone, 40));
}

// A close in the middle of a read, or of a write the other end does not take,
// ends the connection at once; the port opens again and carries data.
TEST_F(ComPortPtyTest, CloseDuringAReadOrAWriteEndsAtOnce) {
  for (bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "write" : "read");
    ReportRecorder rec;
    engine.set_handler(rec.handler());
    ASSERT_EQ(engine.open_port(kPeerPort, 38400, 0, 8, false), SerialLink::kOpenOk);
    ASSERT_TRUE(rec.wait_for(SerialEvent::Opened));
    // A write the line cannot take: the other end reads nothing.
    const std::vector<uint8_t> data = Pattern(1000 * 200, 9);
    int doneBefore = 0;
    if (writing) {
      recorder.then = nullptr;
      auto next = std::make_shared<std::size_t>(0);
      rec.then = [&data, next](SerialLink& link, SerialEvent e) {
        if (e == SerialEvent::SendDone && *next < data.size() &&
            link.send_block(data.data() + *next, 200)) {
          *next += 200;
        }
      };
      ASSERT_TRUE(engine.send_block(data.data(), 200));
      *next = 200;
      for (int last = -1; rec.count(SerialEvent::SendDone) != last;) {
        last = rec.count(SerialEvent::SendDone);
        std::this_thread::sleep_for(300ms);
      }
      doneBefore = rec.count(SerialEvent::SendDone);
    }
    std::this_thread::sleep_for(100ms);
    const Clock::time_point start = Clock::now();
    engine.close_port();
    ASSERT_TRUE(rec.wait_for(SerialEvent::Closed, 1, 2s));
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_EQ(rec.count(SerialEvent::SendDone), doneBefore) << "the cut write is not done";
    AskPeer("read 1000000 300");
  }
  engine.set_handler(recorder.handler());
  open(ConverterType::CtsHandshake);
  ASSERT_EQ(AskPeer("send 9c"), "ok");
  ASSERT_TRUE(recorder.wait_for_bytes(1));
  EXPECT_EQ(recorder.received(), std::vector<uint8_t>{0x9C});
}

// The other end goes away: the bytes it sent last still arrive, and the end
// of the connection is reported once, by itself.
TEST_F(ComPortPtyTest, AHangUpKeepsTheLastBytesAndReportsClosed) {
  open(ConverterType::CtsHandshake);
  // Gone while the read still waits for the gap after the last byte.
  ASSERT_EQ(AskPeer("hangup 20 f0437e"), "ok");
  ASSERT_TRUE(recorder.wait_for(SerialEvent::Closed, 1, 5s));
  EXPECT_EQ(recorder.received(), (std::vector<uint8_t>{0xF0, 0x43, 0x7E}));
  EXPECT_EQ(recorder.codes().back(), SerialEvent::Closed);
  EXPECT_EQ(recorder.count(SerialEvent::Closed), 1);
  engine.close_port();
}

}  // namespace

}  // namespace telvano
