// The engine on drivers that do not behave as the book says, which neither
// Wine nor a well-made driver shows: a cancel that is ignored, an output
// queue that never drains, a modem-line call that fails, a speed refused or
// rounded, reads that complete with no byte, a read the driver aborts when
// the line changes. In each case the tool ends, reports or goes on within a
// bound, and leaves no thread behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "commands/port_failure_text.h"
#include "fake_win32_calls.h"
#include "serial/converter.h"
#include "serial/report_recorder.h"
#include "serial/tserial_event.h"

namespace telvano {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far beyond what each case needs on an idle machine, far below what the old
// behaviour took (for ever, or the stand-in's 3 s give-up for each wait).
constexpr auto kBound = 2500ms;

// One engine on a misbehaving driver. The recorder outlives the engine, whose
// worker reports to it until it ends.
struct Rig {
  FakeWin32Calls calls;
  SerialDevice device{calls};
  ReportRecorder recorder;
  std::unique_ptr<Tserial_event> engine = std::make_unique<Tserial_event>(device);

  Rig() { engine->set_handler(recorder.handler()); }

  uint32_t open(int32_t speed = kConverterReadSpeed) {
    engine->set_receive_size(8);
    return engine->open_port("COM3", speed, 0, 8, false);
  }
  // The worker has its read outstanding on the port, one of more than
  // `readsBefore` it started.
  bool reading(int readsBefore = 0) {
    for (auto end = Clock::now() + kBound; Clock::now() < end; std::this_thread::sleep_for(1ms)) {
      if (calls.reads() > readsBefore && calls.read_pending()) return true;
    }
    return false;
  }
  // Closes and destroys the engine, which joins its worker: how long the
  // thread took to be gone.
  Clock::duration end() {
    const auto start = Clock::now();
    engine->close_port();
    engine.reset();
    return Clock::now() - start;
  }
};

bool Contains(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// A driver that ignores the cancel, or keeps its transfers even once its
// handle is closed, holds up neither the close, nor a line change made
// meanwhile, nor the next connection: a transfer it never gives back keeps
// its record, and its late completion is no news to the next connection.
TEST(DriverMisbehaviour, CloseEndsWhateverTheDriverDoesWithItsTransfers) {
  struct Case {
    const char* name;
    bool ignoreCancel;
    bool ignoreClose;
    const char* readEnded;  // how the log shows the read's end; null: it never ends
  };
  const Case cases[] = {{"CancelHonoured", false, false, "read aborted"},
                        {"CancelIgnored", true, false, "read aborted at close"},
                        {"CancelAndCloseIgnored", true, true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.calls.ignore_cancel = c.ignoreCancel;
    rig.calls.ignore_close = c.ignoreClose;
    ASSERT_EQ(rig.open(), SerialLink::kOpenOk);
    rig.calls.hold_writes(true);
    const uint8_t block[] = {0xF0, 0x7E, 0xF7};
    ASSERT_TRUE(rig.engine->send_block(block, 3));
    ASSERT_TRUE(rig.reading());
    for (int i = 0; i < 2000 && !rig.calls.write_pending(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(rig.calls.write_pending());

    const auto start = Clock::now();
    rig.engine->close_port();
    // The worker may still be waiting for the driver: the owner's line
    // change is not queued behind that wait.
    const auto lineStart = Clock::now();
    rig.engine->set_line(kRtsConverterWriteSpeed, true, false);
    EXPECT_LT(Clock::now() - lineStart, 400ms);
    ASSERT_TRUE(rig.recorder.wait_for(SerialEvent::Closed, 1, 5s));
    EXPECT_LT(Clock::now() - start, kBound);
    EXPECT_EQ(rig.calls.stuck_waits(), 0) << "a wait without a limit";
    const auto log = rig.calls.log();
    if (c.readEnded != nullptr) {
      EXPECT_TRUE(Contains(log, c.readEnded));
    } else {
      EXPECT_FALSE(Contains(log, "read aborted") || Contains(log, "read aborted at close"));
    }

    const int reads = rig.calls.reads();
    ASSERT_EQ(rig.open(), SerialLink::kOpenOk);
    ASSERT_TRUE(rig.recorder.wait_for(SerialEvent::Opened, 2));
    ASSERT_TRUE(rig.reading(reads));
    EXPECT_EQ(rig.calls.reused_records(), 0) << "a record the driver still holds";
    rig.calls.complete_abandoned();
    rig.calls.hold_writes(false);
    rig.calls.arrive({0x90, 0x3C});
    ASSERT_TRUE(rig.recorder.wait_for_bytes(2));
    EXPECT_EQ(rig.recorder.count(SerialEvent::Closed), 1);
    EXPECT_EQ(rig.recorder.count(SerialEvent::SendDone), 0) << "the held block was never sent";
    EXPECT_LT(rig.end(), kBound);
  }
}

// A driver that counts bytes it never sends (in its chip, or its peer's)
// holds SendDone back for the queued bytes' line time and a margin, no
// longer, and the next block is taken after it.
TEST(DriverMisbehaviour, AQueueThatNeverDrainsEndsTheWriteAfterItsLineTime) {
  struct Case {
    int32_t speed;
    DWORD queued;
    std::chrono::milliseconds lineTime;  // of the queued bytes, 10 bits each at least
  };
  const Case cases[] = {{kConverterReadSpeed, 40, 10ms}, {kRtsConverterWriteSpeed, 255, 132ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Rig rig;
    ASSERT_EQ(rig.open(c.speed), SerialLink::kOpenOk);
    rig.calls.set_output_queue(c.queued);
    const uint8_t block[] = {1, 2, 3, 4};
    const auto start = Clock::now();
    ASSERT_TRUE(rig.engine->send_block(block, 4));
    ASSERT_TRUE(rig.recorder.wait_for(SerialEvent::SendDone, 1, 5s));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, c.lineTime);
    EXPECT_LT(took, kBound);
    EXPECT_TRUE(rig.engine->send_block(block, 4));
    EXPECT_LT(rig.end(), kBound);
  }
}

// The DCB sets DTR and RTS already; a driver that fails the escape calls as
// well is no reason to refuse the port. The line change says it was not all
// taken, which the RTS converter's opening tells the user.
TEST(DriverMisbehaviour, AFailingModemLineCallNeverRefusesThePort) {
  for (DWORD error : {DWORD{ERROR_NOT_SUPPORTED}, DWORD{ERROR_INVALID_FUNCTION},
                      DWORD{ERROR_INVALID_PARAMETER}, DWORD{ERROR_GEN_FAILURE}}) {
    SCOPED_TRACE(error);
    Rig rig;
    rig.calls.escape_error = error;
    ASSERT_EQ(rig.open(), SerialLink::kOpenOk);
    EXPECT_EQ(rig.engine->last_open_failure().step, SerialLink::OpenStep::None);
    EXPECT_FALSE(rig.engine->set_line(kConverterReadSpeed, false, false));
    ASSERT_TRUE(rig.reading());
    rig.calls.arrive({0xF8, 0x90});
    EXPECT_TRUE(rig.recorder.wait_for_bytes(2));
    EXPECT_LT(rig.end(), kBound);
  }
}

// A port that cannot make the speed is refused with words that say so and
// what to choose instead, whether it refuses the speed or takes it and runs
// at another; a rounding a UART still reads bytes through is no refusal.
TEST(DriverMisbehaviour, APortThatCannotRunAtMidiSpeedSaysSo) {
  const std::string choice =
      "choose the RTS or CTS converter type (38400 Bd), or the port of a USB MIDI converter ";
  struct Case {
    const char* name;
    DWORD refused;
    std::pair<DWORD, DWORD> rounded;
    int32_t speed;
    uint32_t result;
    OpenCause cause;
    std::string line;
  };
  const Case cases[] = {
      {"Refused", 31250, {0, 0}, kMidiSpeed, SerialLink::kSettingsRefused,
       OpenCause::SpeedNotSupported, " COM3: this port cannot run at MIDI's 31250 Bd; " + choice},
      {"RefusedOnlyThere", 31250, {0, 0}, kConverterReadSpeed, SerialLink::kOpenOk,
       OpenCause::None, ""},
      {"RoundedFar", 0, {31250, 38400}, kMidiSpeed, SerialLink::kSettingsRefused,
       OpenCause::SpeedRounded,
       " COM3: asked for MIDI's 31250 Bd, the port runs at 38400 Bd and every byte would be "
       "wrong; " + choice},
      {"RoundedNear", 0, {31250, 30600}, kMidiSpeed, SerialLink::kOpenOk, OpenCause::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.calls.refused_speed = c.refused;
    rig.calls.rounded_speed = c.rounded;
    EXPECT_EQ(rig.open(c.speed), c.result);
    const SerialLink::OpenFailure f = rig.engine->last_open_failure();
    EXPECT_EQ(f.cause, c.cause);
    EXPECT_EQ(OpenFailureLine("COM3", f), c.line);
    EXPECT_LT(rig.end(), kBound);
  }
}

// A driver that completes reads with no byte is asked whether its port is
// still there: gone, the connection ends; there, the read is made again
// after a pause, and what comes later is read. A driver that aborts the
// pending read when the line settings change (as an RTS switch does) is
// treated alike, instead of as a pulled cable.
TEST(DriverMisbehaviour, EmptyOrAbortedReadsGoOnWhileThePortAnswers) {
  enum class Misbehaviour { EmptyReads, AbortOnLineChange };
  struct Case {
    const char* name;
    Misbehaviour how;
    bool portGone;
  };
  const Case cases[] = {{"EmptyReads", Misbehaviour::EmptyReads, false},
                        {"EmptyReadsPortGone", Misbehaviour::EmptyReads, true},
                        {"AbortOnLineChange", Misbehaviour::AbortOnLineChange, false},
                        {"AbortOnLineChangePortGone", Misbehaviour::AbortOnLineChange, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.calls.abort_read_on_state = c.how == Misbehaviour::AbortOnLineChange;
    ASSERT_EQ(rig.open(), SerialLink::kOpenOk);
    ASSERT_TRUE(rig.reading());
    if (c.portGone) rig.calls.clear_error = ERROR_GEN_FAILURE;
    const int readsBefore = rig.calls.reads();
    if (c.how == Misbehaviour::EmptyReads) {
      rig.calls.empty_reads = true;
      rig.calls.arrive({});  // completes the pending read with nothing
    } else {
      rig.engine->set_line(kRtsConverterWriteSpeed, true, false);
    }
    if (c.portGone) {
      EXPECT_TRUE(rig.recorder.wait_for(SerialEvent::Closed, 1, kBound));
    } else {
      EXPECT_FALSE(rig.recorder.wait_for(SerialEvent::Closed, 1, 400ms));
      // A worker that spins makes thousands of reads in that time.
      EXPECT_LT(rig.calls.reads() - readsBefore, 50);
      EXPECT_GT(rig.calls.clear_error_calls(), 0) << "the port was not asked";
      rig.calls.empty_reads = false;
      rig.calls.arrive({0xF0, 0x43});
      EXPECT_TRUE(rig.recorder.wait_for_bytes(2, kBound));
    }
    EXPECT_LT(rig.end(), kBound);
  }
}

}  // namespace

}  // namespace telvano
