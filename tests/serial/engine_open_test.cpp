// Opening a port: which devices are accepted, the result codes, and the line
// settings the engine leaves on the port.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "fake_serial_device.h"
#include "support/pty_pair.h"
#include "support/temp_folder.h"
#include "report_recorder.h"
#include "serial/device_path.h"
#include "serial/termios2_speed.h"
#include "serial/tserial_event.h"

namespace telvano {

using namespace std::chrono_literals;

namespace {

using enum SerialEvent;

// The named results of open_port.
constexpr uint32_t kOk = SerialLink::kOpenOk;
// These results are not added together, although more than one step can fail: a refused mask (1)
// and refused settings (4) give 4, not 5.
constexpr uint32_t kMask = SerialLink::kMaskRefused;
constexpr uint32_t kTimeouts = SerialLink::kTimeoutsRefused;
constexpr uint32_t kSettings = SerialLink::kSettingsRefused;
constexpr uint32_t kCannot = SerialLink::kCannotOpen;
constexpr uint32_t kNoName = SerialLink::kNoPortName;
constexpr uint32_t kNoEvent = SerialLink::kEventMissing;

// --- over a pseudo-terminal: the real device code ---

TEST(OpenPort, RefusesWhatIsNoFreeSerialDevice) {
  PtyPair pty;
  TempFolder folder{"telvano-serial"};
  const std::string file = folder / "not_a_port.syx";
  {
    std::ofstream out(file, std::ios::binary);
    out << "\xF0\x43\xF7";
  }
  struct Case {
    // A null name and an empty one are separate cases with different results, kNoName and kCannot.
    const char* name;
    const char* port;
    uint32_t result;
  };
  const Case cases[] = {
      {"no name", nullptr, kNoName},
      {"empty name", "", kCannot},
      {"no such absolute path", "/dev/ttyNOSUCH97", kCannot},
      {"no such bare name", "ttyNOSUCH97", kCannot},
      {"regular file", file.c_str(), kCannot},
      {"device that is no terminal", "/dev/null", kCannot},
  };
  ReportRecorder recorder;
  // One engine goes through all the cases, so a failed opening must leave it able to try the next.
  Tserial_event engine;
  engine.set_handler(recorder.handler());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine.open_port(c.port, 38400, 0, 8, false), c.result);
  }
  // No worker was started for any of them.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(recorder.codes().empty());

  // The file is as it was, and nobody holds it.
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\xF0\x43\xF7");
  std::FILE* f = std::fopen(file.c_str(), "r");
  ASSERT_NE(f, nullptr);
  // The lock belongs to the opened file, not to the process, so a descriptor left locked by the
  // engine would conflict even here. LOCK_NB turns that into a failure instead of a hang.
  EXPECT_EQ(flock(fileno(f), LOCK_EX | LOCK_NB), 0);
  std::fclose(f);
  std::remove(file.c_str());
}

TEST(OpenPort, PortHeldByAnotherProgramGives8UntilItIsLetGo) {
  PtyPair pty;
  // Opened separately from the engine's own descriptor, so its lock shuts the engine out just as
  // another program's would. O_NOCTTY keeps the terminal from becoming the controlling one of the
  // test process.
  const int other = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  Tserial_event engine;
  EXPECT_EQ(engine.open_port(pty.path().c_str(), 38400, 0, 8, false), kCannot);
  ::close(other);
  // Closing the other descriptor dropped its lock, and the same engine can now open the port after
  // its earlier failure.
  EXPECT_EQ(engine.open_port(pty.path().c_str(), 38400, 0, 8, false), kOk);
  engine.close_port();
}

TEST(OpenPort, EngineHoldsItsPortAgainstOthers) {
  PtyPair pty;
  Tserial_event first, second;
  ASSERT_EQ(first.open_port(pty.path().c_str(), 38400, 0, 8, false), kOk);
  EXPECT_EQ(second.open_port(pty.path().c_str(), 38400, 0, 8, false), kCannot);
  first.close_port();
}

TEST(OpenPort, BareNameIsLookedUpUnderDev) {
  PtyPair pty;
  // The cut below relies on this: it takes off exactly the five characters of "/dev/", so
  // "/dev/pts/3" becomes "pts/3".
  ASSERT_EQ(pty.path().rfind("/dev/", 0), 0u);
  const std::string bare = pty.path().substr(5);  // "pts/N"
  ReportRecorder recorder;
  Tserial_event engine;
  engine.set_handler(recorder.handler());
  ASSERT_EQ(engine.open_port(bare.c_str(), 38400, 0, 8, false), kOk);
  ASSERT_TRUE(recorder.wait_for(Opened));
  // A byte sent from the other end shows that the bare name led to this very terminal, not merely
  // to some port that opens.
  ASSERT_TRUE(pty.write({0x42}));
  ASSERT_TRUE(recorder.wait_for(DataArrived));
  engine.close_port();
}

TEST(OpenPort, LeavesTheLineRawAt8N1WithByteReads) {
  PtyPair pty;
  Tserial_event engine;
  ASSERT_EQ(engine.open_port(pty.path().c_str(), 38400, 0, 8, false), kOk);
  // Read while the engine still has the port open, so the checks do not depend on what closing
  // does to the line.
  const termios t = pty.settings();
  engine.close_port();

  EXPECT_EQ(cfgetospeed(&t), B38400);
  EXPECT_EQ(cfgetispeed(&t), B38400);
  // CSIZE is a field of several bits and has to be compared as a whole: a test for any set bit
  // would also pass with CS7.
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
  // Each of these would alter, swallow or add bytes in binary data. ISTRIP would turn 0xF0 into
  // 0x70, ICRNL 0x0D into 0x0A, and IXON would take 0x11 and 0x13 as flow control.
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | BRKINT),
            0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  // With VMIN 1 and VTIME 0, a blocking read returns as soon as one byte is there, and no timer
  // runs.
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(OpenPort, FormatThePortDoesNotKeepGives4AndLetsThePortGo) {
  // A pseudo-terminal keeps 8 data bits without parity whatever it is told,
  // as a UART does with a format it lacks; tcsetattr succeeds all the same.
  struct Case {
    int32_t speed, parity;
    uint8_t byteSize;
    uint32_t result;
  };
  const Case cases[] = {
      {38400, 1, 8, kSettings}, {38400, 2, 8, kSettings}, {38400, 0, 7, kSettings},
      {38400, 0, 9, kSettings}, {0, 0, 8, kSettings},
      {38400, 3, 8, kOk},  // an unknown parity mode is none
  };
  PtyPair pty;
  for (const Case& c : cases) {
    // The byte size is printed as an int because a uint8_t goes out as a character, and 8 would be
    // a backspace.
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.parity << " " << int(c.byteSize));
    Tserial_event engine;
    EXPECT_EQ(engine.open_port(pty.path().c_str(), c.speed, c.parity, c.byteSize, false), c.result);
    engine.close_port();
    if (c.result != 0) {
      EXPECT_FALSE(engine.set_line(38400, false, false));
    }
    // A new descriptor that gets the lock shows that nothing of the engine holds the port any
    // longer, after accepted and refused formats alike.
    const int other = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
  }
}

TEST(OpenPort, MidiSpeedAndBackThroughSetLine) {
  PtyPair pty;
  Tserial_event engine;
  ASSERT_EQ(engine.open_port(pty.path().c_str(), 31250, 0, 8, false), kOk);
  int32_t speed = 0;
  // 31250 has no B constant, so cfgetospeed() could not be compared with one. The speed is read as
  // a plain number from the master side instead.
  ASSERT_TRUE(ReadOutputSpeed(pty.master(), speed));
  EXPECT_EQ(speed, 31250);

  // A pseudo-terminal has no RTS, so set_line says false; the speed and the
  // CTS flow take all the same.
  EXPECT_FALSE(engine.set_line(38400, false, true));
  termios t = pty.settings();
  EXPECT_EQ(cfgetospeed(&t), B38400);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);

  // The way back from a standard speed to the custom one, with CTS flow off again: both must
  // replace what the call before left on the line.
  EXPECT_FALSE(engine.set_line(31250, false, false));
  ASSERT_TRUE(ReadOutputSpeed(pty.master(), speed));
  EXPECT_EQ(speed, 31250);
  t = pty.settings();
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  // Only speed, RTS and CTS change: the format stays.
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  engine.close_port();
}

// --- through a scripted device: the steps the pseudo-terminal cannot refuse ---

TEST(OpenPortSteps, LastRefusalDecidesTheResult) {
  struct Case {
    bool mask, byteReads, settings;
    uint32_t result;
  };
  // All eight combinations. The steps count in the order mask, byte reads, settings, and a later
  // refusal replaces an earlier one: with the first two refused, 1 gives way to 2.
  const Case cases[] = {
      {false, false, false, kOk},     {true, false, false, kMask},
      {false, true, false, kTimeouts}, {false, false, true, kSettings},
      {true, true, false, kTimeouts},  {true, false, true, kSettings},
      {false, true, true, kSettings},  {true, true, true, kSettings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mask << c.byteReads << c.settings);
    FakeSerialDevice device;
    device.refuse_mask(c.mask);
    device.refuse_byte_reads(c.byteReads);
    device.refuse_settings(c.settings);
    ReportRecorder recorder;
    Tserial_event engine(device);
    engine.set_handler(recorder.handler());
    EXPECT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, false), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(recorder.wait_for(Opened));
      engine.close_port();
      // There is no wait before this check, so Closed must have been reported by the time
      // close_port() returns.
      EXPECT_EQ(recorder.codes(), (std::vector<SerialEvent>{Opened, Closed}));
    } else {
      // Let go again at once, and no worker started.
      EXPECT_FALSE(device.open_now());
      // The fake counts a close only while it is open, so 1 means that the port was really opened
      // and then let go.
      EXPECT_EQ(device.closes(), 1);
      std::this_thread::sleep_for(30ms);
      EXPECT_TRUE(recorder.codes().empty());
    }
  }
}

TEST(OpenPortSteps, OpenedAsToldWithRtsAndDtrOnAndNoCtsFlow) {
  FakeSerialDevice device;
  Tserial_event engine(device);
  // Parity 2 and 7 data bits would be refused by a pseudo-terminal, but the fake takes any format,
  // so the values can be followed right through to the device.
  ASSERT_EQ(engine.open_port("ttyUSB0", 31250, 2, 7, false), kOk);
  engine.close_port();
  // Settings are applied once for each opening. The check also has to come before front(), which
  // needs an element.
  ASSERT_EQ(device.applied().size(), 1u);
  const LineSettings s = device.applied().front();
  EXPECT_EQ(s.speed, 31250);
  EXPECT_EQ(s.parity, 2);
  EXPECT_EQ(s.byte_size, 7);
  EXPECT_TRUE(s.rts_on);
  EXPECT_TRUE(s.dtr_on);
  EXPECT_FALSE(s.cts_flow);
}

TEST(OpenPortSteps, MissingEventsGive32WhateverElseHappened) {
  FakeSerialDevice device;
  ReportRecorder recorder;
  // The function given here returns -1 at every call, which the engine takes as an event it could
  // not get.
  Tserial_event engine(device, [] { return -1; });
  engine.set_handler(recorder.handler());
  EXPECT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, false), kNoEvent);
  // By itself, a null name would give 16, and the absent device below 8. The missing event
  // outranks both.
  EXPECT_EQ(engine.open_port(nullptr, 38400, 0, 8, false), kNoEvent);
  device.set_present(false);
  EXPECT_EQ(engine.open_port("ttyUSB0", 38400, 0, 8, false), kNoEvent);
  EXPECT_FALSE(device.open_now());
  std::this_thread::sleep_for(30ms);
  EXPECT_TRUE(recorder.codes().empty());
}

TEST(OpenPortSteps, DevicePathFromTheNameNeverCut) {
  // The limit applies to the name as given, not to the path made from it: with "/dev/" in front,
  // the longest bare name gives a path five characters over the limit, and it is still accepted.
  const std::string longest(kMaxPortNameLength, 'x');
  const std::string tooLong(kMaxPortNameLength + 1, 'x');
  // The slash counts as part of an absolute name, hence one character less after it to stay
  // exactly at the limit.
  const std::string longestPath = "/" + std::string(kMaxPortNameLength - 1, 'p');
  struct Case {
    std::string name;
    uint32_t result;
    std::string path;  // empty: the device is not asked to open anything
  };
  const Case cases[] = {
      {"ttyUSB0", kOk, "/dev/ttyUSB0"},
      {"pts/3", kOk, "/dev/pts/3"},
      {"/dev/serial/by-id/usb-FTDI_MIDI-if00", kOk, "/dev/serial/by-id/usb-FTDI_MIDI-if00"},
      {longest, kOk, "/dev/" + longest},
      {longestPath, kOk, longestPath},
      {tooLong, kCannot, ""},
      {"/" + tooLong.substr(1) + "y", kCannot, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    FakeSerialDevice device;
    Tserial_event engine(device);
    EXPECT_EQ(engine.open_port(c.name.c_str(), 38400, 0, 8, false), c.result);
    engine.close_port();
    const auto paths = device.opened_paths();
    if (c.path.empty()) {
      // A name that is too long never reaches the device. A shortened one would appear here as a
      // path, and could open a different port.
      EXPECT_TRUE(paths.empty());
    } else {
      EXPECT_EQ(paths, std::vector<std::string>{c.path});
    }
  }
}

}  // namespace

}  // namespace telvano
