// The engine on the COM port back end, against a stand-in for the driver at
// the seam of the Win32 calls: what Wine's serial port cannot show (31250 Bd,
// the RTS line, a port held by another program, an unplugged converter, the
// bytes of a write still draining).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "commands/port_failure_text.h"
#include "fake_win32_calls.h"
#include "serial/report_recorder.h"
#include "serial/converter.h"
#include "serial/tserial_event.h"

namespace telvano {

namespace {

using namespace std::chrono_literals;

class Win32EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.set_handler(recorder.handler()); }
  void TearDown() override {
    engine.close_port();
    if (recorder.count(SerialEvent::Opened) > 0) recorder.wait_for(SerialEvent::Closed);
  }

  uint32_t open(const char* name = "COM3", int32_t speed = 38400) {
    engine.set_receive_size(8);
    return engine.open_port(name, speed, 0, 8, false);
  }

  FakeWin32Calls calls;
  SerialDevice device{calls};
  Tserial_event engine{device};
  ReportRecorder recorder;
};

TEST_F(Win32EngineTest, OpensTheDevicePathExclusivelyForOverlappedUse) {
  struct Case {
    const char* given;
    const char* opened;
  };
  // COM10 and above exist only under \\.\, so every bare name goes there.
  const Case cases[] = {{"COM3", "\\\\.\\COM3"},
                        {"COM12", "\\\\.\\COM12"},
                        {"\\\\.\\COM12", "\\\\.\\COM12"},
                        {"//./COM4", "//./COM4"}};
  for (const Case& c : cases) {
    ASSERT_EQ(open(c.given), SerialLink::kOpenOk) << c.given;
    ASSERT_TRUE(recorder.wait_for(SerialEvent::Opened, 1));
    engine.close_port();
    const FakeWin32Calls::Opening o = calls.openings().back();
    EXPECT_EQ(o.name, c.opened);
    EXPECT_EQ(o.access, DWORD{GENERIC_READ | GENERIC_WRITE});
    EXPECT_EQ(o.share, 0u) << "no sharing: the port is the engine's alone";
    EXPECT_EQ(o.disposition, DWORD{OPEN_EXISTING});
    EXPECT_EQ(o.flags, DWORD{FILE_FLAG_OVERLAPPED});
  }
}

// The whole line of an opening, field by field, at MIDI speed.
TEST_F(Win32EngineTest, OpeningMakesTheLineAtMidiSpeed) {
  ASSERT_EQ(open("COM3", kMidiSpeed), SerialLink::kOpenOk);
  const std::vector<std::string> log = calls.log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "mask 0x0");
  EXPECT_EQ(log[1], "timeouts 80/0/0/0/0");
  EXPECT_EQ(log[2], "state 31250 rts=1 cts=0");
  const DCB dcb = calls.states().at(0);
  EXPECT_EQ(dcb.DCBlength, 28u);
  EXPECT_EQ(dcb.BaudRate, 31250u);
  EXPECT_EQ(dcb.fBinary, 1u);
  EXPECT_EQ(dcb.fParity, 0u);
  EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
  EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
  EXPECT_EQ(dcb.fDtrControl, unsigned{DTR_CONTROL_ENABLE});
  EXPECT_EQ(dcb.fDsrSensitivity, 0u);
  EXPECT_EQ(dcb.fOutX, 0u);
  EXPECT_EQ(dcb.fInX, 0u);
  EXPECT_EQ(dcb.fRtsControl, unsigned{RTS_CONTROL_ENABLE});
  EXPECT_EQ(dcb.fAbortOnError, 0u);
  EXPECT_EQ(dcb.XonLim, 2);
  EXPECT_EQ(dcb.XoffLim, 4);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.XonChar, 0x13);
  EXPECT_EQ(dcb.XoffChar, 0x19);
}

// Each converter's reading line, and the RTS converter's switch to its write
// speed and back: the DCB and the RTS line itself, in this order.
TEST_F(Win32EngineTest, ConverterLinesSwitchSpeedRtsAndCts) {
  struct Case {
    ConverterType type;
    std::vector<std::string> receive;
    std::vector<std::string> write;
    std::vector<std::string> back;
  };
  const Case cases[] = {
      {ConverterType::VirtualCom,
       {"state 31250 rts=0 cts=0", "escape SETDTR", "escape CLRRTS"},
       {},
       {}},
      {ConverterType::CtsHandshake,
       {"state 38400 rts=0 cts=1", "escape SETDTR", "escape CLRRTS"},
       {},
       {"state 38400 rts=0 cts=1", "escape SETDTR", "escape CLRRTS"}},
      {ConverterType::RtsHandshake,
       {"state 38400 rts=0 cts=0", "escape SETDTR", "escape CLRRTS"},
       {"state 19200 rts=1 cts=0", "escape SETDTR", "escape SETRTS"},
       {"state 38400 rts=0 cts=0", "escape SETDTR", "escape CLRRTS"}},
  };
  auto noSleep = [](int) {};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ASSERT_EQ(open("COM3", OpeningSpeed(c.type)), SerialLink::kOpenOk);
    auto since = [this](std::size_t from) {
      const auto log = calls.log();
      return std::vector<std::string>(log.begin() + static_cast<long>(from), log.end());
    };
    std::size_t mark = calls.log().size();
    ApplyReceiveLine(engine, c.type);
    EXPECT_EQ(since(mark), c.receive);
    mark = calls.log().size();
    EnterWriteLine(engine, c.type, noSleep);
    EXPECT_EQ(since(mark), c.write);
    mark = calls.log().size();
    LeaveWriteLine(engine, c.type, noSleep);
    EXPECT_EQ(since(mark), c.back);
    engine.close_port();
  }
}

TEST_F(Win32EngineTest, OpenFailuresGiveTheStepTheCodeAndTheCause) {
  struct Case {
    const char* name;
    DWORD FakeWin32Calls::*step;
    DWORD error;
    uint32_t result;
    OpenCause cause;
    std::string line;
  };
  const Case cases[] = {
      {"HeldByAnotherProgram", &FakeWin32Calls::open_error, ERROR_ACCESS_DENIED,
       SerialLink::kCannotOpen, OpenCause::InUse, " COM3: in use by another program "},
      {"NoSuchPort", &FakeWin32Calls::open_error, ERROR_FILE_NOT_FOUND, SerialLink::kCannotOpen,
       OpenCause::NoSuchPort, " COM3: no such port (is the converter plugged in?) "},
      {"HalfUnplugged", &FakeWin32Calls::open_error, ERROR_GEN_FAILURE, SerialLink::kCannotOpen,
       OpenCause::NotResponding,
       " COM3: the port does not answer (unplug the converter and plug it in again) "},
      {"MaskRefused", &FakeWin32Calls::mask_error, ERROR_INVALID_FUNCTION,
       SerialLink::kMaskRefused, OpenCause::NotSerialPort, " COM3: not a serial port "},
      {"TimeoutsRefused", &FakeWin32Calls::timeouts_error, ERROR_INVALID_FUNCTION,
       SerialLink::kTimeoutsRefused, OpenCause::NotSerialPort, " COM3: not a serial port "},
      {"SettingsRefused", &FakeWin32Calls::state_error, ERROR_INVALID_PARAMETER,
       SerialLink::kSettingsRefused, OpenCause::Other,
       " COM3: " + SystemErrorText(ERROR_INVALID_PARAMETER) + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWin32Calls fake;
    SerialDevice dev{fake};
    Tserial_event eng{dev};
    fake.*(c.step) = c.error;
    EXPECT_EQ(eng.open_port("COM3", 38400, 0, 8, false), c.result);
    const SerialLink::OpenFailure f = eng.last_open_failure();
    EXPECT_EQ(f.error, static_cast<int>(c.error));
    EXPECT_EQ(f.cause, c.cause);
    EXPECT_EQ(OpenFailureLine("COM3", f), c.line);
    // A port that opened is let go again.
    const auto log = fake.log();
    const bool opened = c.step != &FakeWin32Calls::open_error;
    EXPECT_EQ(std::count(log.begin(), log.end(), "close"), opened ? 1 : 0);
  }
}

TEST(Win32EngineEvents, AnEventThatCannotBeMadeFailsTheOpening) {
  FakeWin32Calls calls;
  SerialDevice device{calls};
  Tserial_event engine{device, [](bool) -> void* { return nullptr; }};
  EXPECT_EQ(engine.open_port("COM3", 38400, 0, 8, false), SerialLink::kEventMissing);
  EXPECT_EQ(engine.last_open_failure().cause, OpenCause::EventsMissing);
}

// Opened with modem events, the port is told to watch ring and carrier, and
// each change is reported by the modem status it leaves; opened without them,
// as the tool opens its port, no modem-status wait is ever made.
TEST_F(Win32EngineTest, ModemEventsOnlyWhenAskedFor) {
  ASSERT_EQ(engine.open_port("COM3", 38400, 0, 8, true), SerialLink::kOpenOk);
  EXPECT_EQ(calls.log().at(0), "mask 0x120");
  for (int i = 0; i < 200 && !calls.status_wait_pending(); ++i) std::this_thread::sleep_for(1ms);
  calls.set_modem_status(MS_RING_ON | MS_RLSD_ON);
  calls.modem_event(EV_RING | EV_RLSD);
  ASSERT_TRUE(recorder.wait_for(SerialEvent::CarrierOn));
  for (int i = 0; i < 200 && !calls.status_wait_pending(); ++i) std::this_thread::sleep_for(1ms);
  calls.set_modem_status(0);
  calls.modem_event(EV_RLSD);
  ASSERT_TRUE(recorder.wait_for(SerialEvent::CarrierOff));
  EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{SerialEvent::Opened, SerialEvent::Ring,
                                                        SerialEvent::CarrierOn,
                                                        SerialEvent::CarrierOff}));
  engine.close_port();
  ASSERT_TRUE(recorder.wait_for(SerialEvent::Closed));

  const int waits = calls.status_waits();
  ASSERT_EQ(open(), SerialLink::kOpenOk);
  calls.arrive({0x90});
  ASSERT_TRUE(recorder.wait_for_bytes(1));
  EXPECT_EQ(calls.status_waits(), waits);
  EXPECT_EQ(recorder.count(SerialEvent::Ring), 1);
}

TEST_F(Win32EngineTest, ReadsWhatArrivesAndWritesBlocks) {
  ASSERT_EQ(open(), SerialLink::kOpenOk);
  ASSERT_TRUE(recorder.wait_for(SerialEvent::Opened));
  calls.arrive({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
  ASSERT_TRUE(recorder.wait_for_bytes(9));
  EXPECT_EQ(recorder.received(),
            (std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
  for (const auto& r : recorder.reports()) EXPECT_LE(r.bytes.size(), 8u);

  const uint8_t block[] = {0x90, 0x3C, 0x64};
  ASSERT_TRUE(engine.send_block(block, 3));
  ASSERT_TRUE(recorder.wait_for(SerialEvent::SendDone));
  EXPECT_EQ(calls.written(), (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
}

// SendDone waits until the bytes have left the port, not only until the
// driver took them; a block offered meanwhile is refused, and the caller is
// told so.
TEST_F(Win32EngineTest, SendDoneWaitsForTheOutputQueueToDrain) {
  ASSERT_EQ(open(), SerialLink::kOpenOk);
  calls.set_output_queue(40);
  const uint8_t block[] = {1, 2, 3, 4};
  ASSERT_TRUE(engine.send_block(block, 4));
  EXPECT_FALSE(recorder.wait_for(SerialEvent::SendDone, 1, 60ms));
  EXPECT_FALSE(engine.send_block(block, 4)) << "a block is still being written";
  calls.set_output_queue(0);
  ASSERT_TRUE(recorder.wait_for(SerialEvent::SendDone));
  EXPECT_EQ(recorder.count(SerialEvent::SendDone), 1);
  EXPECT_EQ(calls.written().size(), 4u);
}

// However the converter goes, the bytes the last read had taken are handed
// over before the connection ends, and the end is reported.
TEST_F(Win32EngineTest, UnpluggedDuringAReadKeepsItsBytesAndReportsClosed) {
  // Codes seen when a USB converter is pulled out, or Wine's pty hangs up.
  for (DWORD error : {DWORD{ERROR_BROKEN_PIPE}, DWORD{ERROR_ACCESS_DENIED},
                      DWORD{ERROR_GEN_FAILURE}, DWORD{ERROR_BAD_COMMAND},
                      DWORD{ERROR_DEVICE_REMOVED}, DWORD{ERROR_OPERATION_ABORTED}}) {
    SCOPED_TRACE(error);
    FakeWin32Calls fake;
    SerialDevice dev{fake};
    Tserial_event eng{dev};
    ReportRecorder rec;
    eng.set_handler(rec.handler());
    eng.set_receive_size(8);
    ASSERT_EQ(eng.open_port("COM3", 38400, 0, 8, false), SerialLink::kOpenOk);
    for (int i = 0; i < 200 && !fake.read_pending(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(fake.read_pending());
    fake.unplug(error, {0xF0, 0x41});
    ASSERT_TRUE(rec.wait_for(SerialEvent::Closed));
    EXPECT_EQ(rec.received(), (std::vector<uint8_t>{0xF0, 0x41}));
    EXPECT_EQ(rec.codes().back(), SerialEvent::Closed);
    EXPECT_EQ(rec.count(SerialEvent::Closed), 1);
    eng.close_port();
  }
}

TEST_F(Win32EngineTest, UnpluggedDuringAWriteReportsClosedWithoutSendDone) {
  ASSERT_EQ(open(), SerialLink::kOpenOk);
  calls.hold_writes(true);
  const uint8_t block[] = {0xF0, 0x7E, 0xF7};
  ASSERT_TRUE(engine.send_block(block, 3));
  for (int i = 0; i < 200 && !calls.write_pending(); ++i) std::this_thread::sleep_for(1ms);
  calls.unplug(ERROR_GEN_FAILURE);
  ASSERT_TRUE(recorder.wait_for(SerialEvent::Closed));
  EXPECT_EQ(recorder.count(SerialEvent::SendDone), 0);
}

// Closing with a read and a write under way cancels them, waits until the
// port has given both back, then lets the port go; the next connection
// starts clean.
TEST_F(Win32EngineTest, CloseCancelsTransfersUnderWayBeforeTheHandleGoes) {
  ASSERT_EQ(open(), SerialLink::kOpenOk);
  calls.hold_writes(true);
  const uint8_t block[] = {1, 2, 3};
  ASSERT_TRUE(engine.send_block(block, 3));
  for (int i = 0; i < 200 && !(calls.write_pending() && calls.read_pending()); ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(calls.write_pending() && calls.read_pending());
  const auto start = std::chrono::steady_clock::now();
  engine.close_port();
  ASSERT_TRUE(recorder.wait_for(SerialEvent::Closed));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  // Each was waited for with a limit, never for as long as the port likes.
  EXPECT_EQ(calls.waited_results(), 0);
  const auto log = calls.log();
  const auto cancel = std::find(log.begin(), log.end(), "cancel");
  ASSERT_NE(cancel, log.end());
  const auto close = std::find(cancel, log.end(), "close");
  EXPECT_LT(std::find(cancel, log.end(), "read aborted"), close);
  EXPECT_LT(std::find(cancel, log.end(), "write aborted"), close);
  EXPECT_EQ(std::find(cancel, log.end(), "purge") + 1, close);
  EXPECT_EQ(recorder.count(SerialEvent::SendDone), 0);

  calls.hold_writes(false);
  ASSERT_EQ(open(), SerialLink::kOpenOk);
  ASSERT_TRUE(engine.send_block(block, 3));
  ASSERT_TRUE(recorder.wait_for(SerialEvent::SendDone));
  calls.arrive({0x42});
  EXPECT_TRUE(recorder.wait_for_bytes(1));
}

}  // namespace

}  // namespace telvano
