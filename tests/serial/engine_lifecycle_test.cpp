// The engine through a scripted device: when SendDone comes, the modem-status
// reports, and how connections end and follow each other.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "commands/port_failure_text.h"
#include "fake_serial_device.h"
#include "serial/device_path.h"
#include "report_recorder.h"
#include "serial/tserial_event.h"

namespace telvano {

using namespace std::chrono_literals;

namespace {

using enum SerialEvent;

// Holds a handler on the worker thread until the test lets it go.
class Gate {
 public:
  // The wait lets go of the mutex, so wait_entered() and open() can run while the handler is held.
  // It has no time limit: the handler goes on only after open(). If open() came first, the
  // predicate is already true and the handler passes straight through.
  void hold() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // False means that nobody entered within five seconds. A handler that entered before this call
  // counts too, since the flag is tested before any waiting.
  bool wait_entered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return entered_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Neither flag is ever set back, so a gate works once: after open(), later calls of hold() no
  // longer stop.
  bool entered_ = false;
  bool open_ = false;
};

class EngineOnFakeDevice : public ::testing::Test {
 protected:
  void SetUp() override { engine.set_handler(recorder.handler()); }
  void TearDown() override { engine.close_port(); }

  // Waits for the report as well as the result code, so that Opened is the first recorded code
  // before a test goes on.
  void Open(bool modemEvents = false) {
    ASSERT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, modemEvents), SerialLink::kOpenOk);
    ASSERT_TRUE(recorder.wait_for(Opened));
  }
  // That something does not happen cannot be waited for. This pause gives a wrong or second report
  // time to show up before the counts are checked.
  static void Quiet() { std::this_thread::sleep_for(300ms); }

  // The order matters: members are destroyed from the last to the first, so the engine goes before
  // the device it was given and the recorder its handler belongs to.
  FakeSerialDevice device;
  ReportRecorder recorder;
  Tserial_event engine{device};
};

TEST_F(EngineOnFakeDevice, SendDoneOnlyOnceTheOutputQueueIsEmpty) {
  Open();
  // The fake takes the bytes into written() at once but goes on reporting 40 queued bytes until
  // told otherwise. That separates "handed to the device" from "gone out on the line".
  device.set_output_queue(40);
  const uint8_t block[] = {0xF0, 0x43, 0x10, 0xF7};
  engine.send_block(block, 4);
  Quiet();
  EXPECT_EQ(device.written(), std::vector<uint8_t>(block, block + 4));
  EXPECT_EQ(recorder.count(SendDone), 0);
  // Still being written: the next block is dropped.
  engine.send_block(block, 2);

  device.set_output_queue(0);
  ASSERT_TRUE(recorder.wait_for(SendDone));
  Quiet();
  // One SendDone and 4 bytes, not two and 6: the two-byte block offered in between was neither
  // written nor kept for later.
  EXPECT_EQ(recorder.count(SendDone), 1);
  EXPECT_EQ(device.written().size(), 4u);
}

TEST_F(EngineOnFakeDevice, StopIsNotHeldUpByABlockThatDoesNotDrain) {
  Open();
  device.set_output_queue(1);  // CTS held off for good
  const uint8_t block[] = {1, 2, 3};
  engine.send_block(block, 3);
  // Gives the worker time to take the block, so that the close meets a transfer still waiting for
  // its queue to empty.
  std::this_thread::sleep_for(50ms);
  // Taken before close_port(), so the 500 ms cover the call itself as well as the wait for Closed.
  const auto before = std::chrono::steady_clock::now();
  engine.close_port();
  ASSERT_TRUE(recorder.wait_for(Closed, 1, 1s));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
  EXPECT_EQ(recorder.count(SendDone), 0);
}

TEST_F(EngineOnFakeDevice, TransferCutOffByTheCloseDoesNotReachTheNextConnection) {
  Open();
  device.set_output_queue(1);
  const uint8_t block[] = {1, 2, 3};
  engine.send_block(block, 3);
  std::this_thread::sleep_for(50ms);
  engine.close_port();
  ASSERT_TRUE(recorder.wait_for(Closed));

  // With the queue empty, a transfer left over from the first connection would now look finished
  // and add a SendDone of its own. The exact list of codes below would show it.
  device.set_output_queue(0);
  ASSERT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, false), SerialLink::kOpenOk);
  // Offered at once, before the new worker has even started: the old write
  // must not make the engine refuse it.
  const uint8_t next = 0x7F;
  engine.send_block(&next, 1);
  ASSERT_TRUE(recorder.wait_for(SendDone));
  Quiet();
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, Closed, Opened, SendDone}));
  // The fake never clears its record between connections, so the first three bytes are those of
  // the block that was cut off.
  EXPECT_EQ(device.written(), (std::vector<uint8_t>{1, 2, 3, 0x7F}));
}

TEST_F(EngineOnFakeDevice, HandlerSendsTheNextBlockFromSendDone) {
  int blocksLeft = 3;
  // Set before Open(), so that Opened already starts the chain. Opened sends 3, the first SendDone
  // sends 2, the second sends 1, and the third finds blocksLeft at 0 and sends nothing.
  recorder.then = [&](SerialLink& link, SerialEvent code) {
    if ((code == Opened || code == SendDone) && blocksLeft > 0) {
      const uint8_t b = static_cast<uint8_t>(blocksLeft--);
      link.send_block(&b, 1);
    }
  };
  Open();
  ASSERT_TRUE(recorder.wait_for(SendDone, 3));
  EXPECT_EQ(device.written(), (std::vector<uint8_t>{3, 2, 1}));
}

TEST_F(EngineOnFakeDevice, OpeningAgainEndsTheRunningConnectionFirst) {
  Open();
  ASSERT_EQ(engine.open_port("ttyUSB1", 38400, 0, 8, false), SerialLink::kOpenOk);
  ASSERT_TRUE(recorder.wait_for(Opened, 2));
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, Closed, Opened}));
  // Both connections use the same fake, so a late close by the first one would leave it shut here.
  EXPECT_TRUE(device.open_now());
}

TEST_F(EngineOnFakeDevice, NoSecondWorkerWhileTheFirstIsStuckInItsHandler) {
  Gate gate;
  recorder.then = [&](SerialLink&, SerialEvent code) {
    // Holds at SendDone only. Opened has to pass, or Open() would not see its report in time.
    if (code == SendDone) gate.hold();
  };
  Open();
  const uint8_t b = 1;
  engine.send_block(&b, 1);
  ASSERT_TRUE(gate.wait_entered());

  engine.close_port();  // gives up after its wait; the worker is still inside
  EXPECT_NE(engine.open_port("ttyUSB0", 38400, 0, 8, false), SerialLink::kOpenOk);
  // No other program holds the port: the user is told to wait for this one.
  EXPECT_EQ(engine.last_open_failure().cause, OpenCause::StillClosing);
  EXPECT_EQ(OpenFailureLine("ttyUSB0", engine.last_open_failure()),
            " " + PortNameShown("ttyUSB0") +
                ": still closing its last connection (try again in a moment) ");
  // Still one path: the second opening was refused before the device was asked for anything.
  EXPECT_EQ(device.opened_paths().size(), 1u);
  EXPECT_EQ(recorder.count(Opened), 1);

  gate.open();
  ASSERT_TRUE(recorder.wait_for(Closed));
  ASSERT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, false), SerialLink::kOpenOk);
  ASSERT_TRUE(recorder.wait_for(Opened, 2));
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, SendDone, Closed, Opened}));
}

TEST_F(EngineOnFakeDevice, ModemStatusChangesAreReported) {
  Open(true);
  // Let the engine see the lines as they are now before they change.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (device.status_queries() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  // The first field is ring and the second carrier, so this turns on the carrier alone.
  device.set_modem_status({false, true});
  ASSERT_TRUE(recorder.wait_for(CarrierOn));
  device.set_modem_status({false, false});
  ASSERT_TRUE(recorder.wait_for(CarrierOff));
  device.set_modem_status({true, true});  // both at once: Ring first
  ASSERT_TRUE(recorder.wait_for(CarrierOn, 2));
  device.set_modem_status({false, true});  // ring going off is no event
  Quiet();
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, CarrierOn, CarrierOff, Ring, CarrierOn}));
}

TEST_F(EngineOnFakeDevice, NoModemStatusWithModemEventsOff) {
  Open(false);
  device.set_modem_status({true, true});
  Quiet();
  // Zero queries means that the status is not even asked for, which is more than holding back its
  // reports.
  EXPECT_EQ(device.status_queries(), 0);
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened}));
}

TEST(EngineEnd, DestructorStopsAWorkerThatWasLeftRunning) {
  FakeSerialDevice device;
  ReportRecorder recorder;
  {
    // The inner block ends the engine while the device and the recorder still live, so both can be
    // examined after its destructor.
    Tserial_event engine(device);
    engine.set_handler(recorder.handler());
    ASSERT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, false), SerialLink::kOpenOk);
    ASSERT_TRUE(recorder.wait_for(Opened));
  }
  // The port is let go, and the handler, whose owner is likely gone by now,
  // hears nothing more.
  EXPECT_FALSE(device.open_now());
  // There is no Closed at the end: without a close_port() call, the destructor stops the worker
  // silently.
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened}));
}

TEST(EngineEnd, DestructorWaitsForAWorkerThatIsEnding) {
  FakeSerialDevice device;
  ReportRecorder recorder;
  Gate gate;
  recorder.then = [&](SerialLink&, SerialEvent code) {
    if (code == SendDone) gate.hold();
  };
  // Declared outside the block, since the thread has to outlive the engine's destructor and be
  // joined after it.
  std::thread opener;
  {
    Tserial_event engine(device);
    engine.set_handler(recorder.handler());
    ASSERT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, false), SerialLink::kOpenOk);
    const uint8_t b = 1;
    engine.send_block(&b, 1);
    ASSERT_TRUE(gate.wait_entered());
    engine.close_port();
    // Opens the gate about 200 ms later, so the destructor meets a worker still held in its
    // handler.
    opener = std::thread([&] {
      std::this_thread::sleep_for(200ms);
      gate.open();
    });
  }
  opener.join();
  // Here Closed is expected, because close_port() was called before the destructor: a worker that
  // is already ending finishes its reports.
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, SendDone, Closed}));
}

}  // namespace

}  // namespace telvano
