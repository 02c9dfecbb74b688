// Why an opening failed: the step and the errno the engine keeps beside its
// result code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "fake_serial_device.h"
#include "support/pty_pair.h"
#include "support/temp_folder.h"
#include "serial/tserial_event.h"

namespace telvano {

namespace {

using Step = SerialLink::OpenStep;

struct FailureCase {
  const char* name;
  std::string port;  // "<null>" for no name at all
  uint32_t result;
  Step step;
  int error;
  OpenCause cause;
};

// Over the real device code: every way a path can fail to be a free serial
// port, each with its own errno.
TEST(OpenFailure, RealDeviceGivesTheReason) {
  const TempFolder temp("open-failure");
  const std::string file = temp / "file.syx";
  std::ofstream(file) << "x";
  const std::string folder = temp / "folder";
  mkdir(folder.c_str(), 0700);

  const FailureCase cases[] = {
      {"no name", "<null>", 16, Step::Name, 0, OpenCause::NoPortName},
      {"empty name", "", 8, Step::Name, ENOENT, OpenCause::NoSuchPort},
      {"name too long", std::string(300, 'x'), 8, Step::Name, ENAMETOOLONG, OpenCause::BadName},
      {"no such device", "/dev/ttyNOSUCH97", 8, Step::Device, ENOENT, OpenCause::NoSuchPort},
      {"no such bare name", "ttyNOSUCH97", 8, Step::Device, ENOENT, OpenCause::NoSuchPort},
      {"regular file", file, 8, Step::Device, ENOTTY, OpenCause::NotSerialPort},
      {"no terminal", "/dev/null", 8, Step::Device, ENOTTY, OpenCause::NotSerialPort},
      {"folder", folder, 8, Step::Device, EISDIR, OpenCause::NotSerialPort},
  };
  Tserial_event engine;
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const char* name = c.port == "<null>" ? nullptr : c.port.c_str();
    EXPECT_EQ(engine.open_port(name, 38400, 0, 8, false), c.result);
    EXPECT_EQ(engine.last_open_failure().step, c.step);
    EXPECT_EQ(engine.last_open_failure().error, c.error);
    EXPECT_EQ(engine.last_open_failure().cause, c.cause);
  }
}

TEST(OpenFailure, PortHeldByAnotherEngineIsBusyAndASuccessClearsTheReason) {
  PtyPair pty;
  ASSERT_FALSE(pty.path().empty());
  Tserial_event holder, other;
  ASSERT_EQ(holder.open_port(pty.path().c_str(), 38400, 0, 8, false), 0u);
  EXPECT_EQ(holder.last_open_failure().step, Step::None);

  EXPECT_EQ(other.open_port(pty.path().c_str(), 38400, 0, 8, false), 8u);
  EXPECT_EQ(other.last_open_failure().step, Step::Device);
  EXPECT_EQ(other.last_open_failure().error, EBUSY);
  EXPECT_EQ(other.last_open_failure().cause, OpenCause::InUse);

  holder.close_port();
  ASSERT_EQ(other.open_port(pty.path().c_str(), 38400, 0, 8, false), 0u);
  EXPECT_EQ(other.last_open_failure().step, Step::None);
  EXPECT_EQ(other.last_open_failure().error, 0);
  EXPECT_EQ(other.last_open_failure().cause, OpenCause::None);
  other.close_port();
}

// The configuration steps: the last one that fails is the one reported, as
// it is the one that decides the result code.
TEST(OpenFailure, LastRefusedStepIsReportedWithItsError) {
  struct StepCase {
    const char* name;
    bool mask, reads, settings;
    uint32_t result;
    Step step;
  };
  const StepCase cases[] = {
      {"mask", true, false, false, 1, Step::Mask},
      {"time-outs", false, true, false, 2, Step::Timeouts},
      {"settings", false, false, true, 4, Step::Settings},
      {"mask and settings", true, false, true, 4, Step::Settings},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialDevice device;
    device.refuse_mask(c.mask);
    device.refuse_byte_reads(c.reads);
    device.refuse_settings(c.settings);
    device.set_error(EIO);
    Tserial_event engine(device);
    EXPECT_EQ(engine.open_port("ttyS9", 38400, 0, 8, true), c.result);
    EXPECT_EQ(engine.last_open_failure().step, c.step);
    EXPECT_EQ(engine.last_open_failure().error, EIO);
  }
}

}  // namespace

}  // namespace telvano
