// Why a port did not open, in words: the errno texts, the Windows words for
// the same causes, and the lookup of the device node's group.
#include <gtest/gtest.h>
#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "commands/window_handlers.h"
#include "support/transfer_fixture.h"
#include "commands/port_failure_text.h"
#include "commands/port_opening.h"
#include "serial/user_groups.h"

namespace telvano {

namespace {

// One errno row: the group is whatever the lookup of the device node gave, and line is the whole
// expected text with its leading and trailing blank. An empty line means that no reason can be
// given.
struct TextCase {
  const char* name;
  int error;
  DeviceGroup group;
  std::string line;
};

// A failure as the engine records it from the device's errno.
SerialLink::OpenFailure DeviceFailure(int error) {
  // The cause is worked out from the errno here, so each row checks the mapping from errno to
  // cause together with the wording for that cause.
  return {SerialLink::OpenStep::Device, error, OpenCauseOf(error)};
}

class PortFailureTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PortFailureTextTest, NamesTheReason) {
  const TextCase& c = GetParam();
  // Posix is passed outright, so these rows expect the same words on whatever system the test is
  // built.
  EXPECT_EQ(PortFailureLine("/dev/ttyUSB0", DeviceFailure(c.error), c.group,
                            PortSystem::Posix),
            c.line);
}

// The last flag is membership. The advice to join a group is expected only when the group is known
// and the user is outside it, so these two constants differ in that flag alone.
const DeviceGroup kOutsider{true, "dialout", false};
const DeviceGroup kInside{true, "dialout", true};

// ENOENT, ENODEV and ENXIO must share one text, as must ENOTTY and EISDIR. EACCES gives three
// results depending on the group, and EPERM with an unknown group ends at the bare "permission
// denied". EIO has no wording of its own and takes the system's text, so its row calls strerror
// instead of spelling the text out.
INSTANTIATE_TEST_SUITE_P(
    Errors, PortFailureTextTest,
    ::testing::Values(
        TextCase{"NoSuchFile", ENOENT, {},
                 " /dev/ttyUSB0: no such device (is the converter plugged in?) "},
        TextCase{"NoDevice", ENODEV, {},
                 " /dev/ttyUSB0: no such device (is the converter plugged in?) "},
        TextCase{"NodeWithoutHardware", ENXIO, {},
                 " /dev/ttyUSB0: no such device (is the converter plugged in?) "},
        TextCase{"DeniedOutsideTheGroup", EACCES, kOutsider,
                 " /dev/ttyUSB0: permission denied. Add your user to the group 'dialout' and "
                 "log in again. "},
        TextCase{"DeniedUucp", EACCES, DeviceGroup{true, "uucp", false},
                 " /dev/ttyUSB0: permission denied. Add your user to the group 'uucp' and log "
                 "in again. "},
        TextCase{"DeniedInsideTheGroup", EACCES, kInside, " /dev/ttyUSB0: permission denied "},
        TextCase{"DeniedGroupUnknown", EPERM, {}, " /dev/ttyUSB0: permission denied "},
        TextCase{"Busy", EBUSY, {}, " /dev/ttyUSB0: in use by another program "},
        TextCase{"NotATerminal", ENOTTY, {}, " /dev/ttyUSB0: not a serial port "},
        TextCase{"Folder", EISDIR, {}, " /dev/ttyUSB0: not a serial port "},
        TextCase{"OtherError", EIO, {}, std::string(" /dev/ttyUSB0: ") + std::strerror(EIO) + " "},
        TextCase{"NoErrno", 0, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A fake device node: a file of its own with a group of its own.
class DeviceGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time from sharing one file.
    path_ = ::testing::TempDir() + "/fake_tty_" + std::to_string(getpid());
    std::ofstream(path_) << "";
    // A named group other than the file's present one.
    setgrent();
    // The first entry whose id differs from the effective group is enough. Its name has to be
    // copied inside the loop, because getgrent may overwrite the entry on the next call.
    for (group* g = getgrent(); g != nullptr; g = getgrent()) {
      if (g->gr_gid != getegid()) {
        gid_ = g->gr_gid;
        name_ = g->gr_name;
        break;
      }
    }
    endgrent();
    // An owner of -1 leaves the owner as it is and changes the group only. Giving a file to a
    // group one does not belong to normally needs privileges, so an ordinary user may see this
    // test skipped. When no other group was found, the empty name stops the condition before chown
    // runs.
    if (name_.empty() || chown(path_.c_str(), static_cast<uid_t>(-1), gid_) != 0) {
      GTEST_SKIP() << "cannot give the file a group of its own here";
    }
  }
  // GoogleTest calls this after a skip in SetUp too, so the file does not stay behind.
  void TearDown() override { unlink(path_.c_str()); }

  std::string path_;
  gid_t gid_ = 0;
  // An empty name is the sign that no other group was found; gid_ cannot serve for that, since 0
  // is a real group id.
  std::string name_;
};

TEST_F(DeviceGroupTest, ReadsTheNodesGroupAndWhetherTheUserIsInIt) {
  // The user's groups are passed in as a list, so the same file can be looked at from outside and
  // from inside its group without changing the process.
  const DeviceGroup outside = LookUpDeviceGroup(path_, {getegid()});
  EXPECT_TRUE(outside.known);
  EXPECT_EQ(outside.name, name_);
  EXPECT_FALSE(outside.member);

  const DeviceGroup inside = LookUpDeviceGroup(path_, {getegid(), gid_});
  EXPECT_EQ(inside.name, name_);
  EXPECT_TRUE(inside.member);

  EXPECT_EQ(PortFailureLine(path_, DeviceFailure(EACCES), outside),
            " " + path_ + ": permission denied. Add your user to the group '" + name_ +
                "' and log in again. ");
  EXPECT_EQ(PortFailureLine(path_, DeviceFailure(EACCES), inside),
            " " + path_ + ": permission denied ");
}

TEST(DeviceGroupLookup, MissingNodeIsUnknown) {
  EXPECT_FALSE(LookUpDeviceGroup("/dev/ttyNOSUCH97", CurrentUserGroups()).known);
}

TEST(DeviceGroupLookup, TheUserIsInTheirOwnEffectiveGroup) {
  const std::string path = ::testing::TempDir() + "/own_group_" + std::to_string(getpid());
  std::ofstream(path) << "";
  // A new file takes the creator's effective group.
  EXPECT_TRUE(LookUpDeviceGroup(path, CurrentUserGroups()).member);
  // This test has no fixture to clean up after it, so it removes its file itself.
  unlink(path.c_str());
}

// The same causes in a Windows user's words: a COM port another program has
// open is refused as access denied, and there is no group to join.
TEST(PortFailureTextWindows, NamesTheReasonInWindowsWords) {
  struct Case {
    OpenCause cause;
    int error;
    std::string line;
  };
  // Error 5 stands in two rows with different texts, so the wording has to come from the cause and
  // not from the number.
  const Case cases[] = {
      {OpenCause::InUse, 5, " COM3: in use by another program "},
      {OpenCause::NoSuchPort, 2, " COM3: no such port (is the converter plugged in?) "},
      {OpenCause::NotSerialPort, 1, " COM3: not a serial port "},
      {OpenCause::NotResponding, 31,
       " COM3: the port does not answer (unplug the converter and plug it in again) "},
      {OpenCause::AccessDenied, 5, " COM3: access denied "},
      {OpenCause::EventsMissing, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SerialLink::OpenFailure failure{SerialLink::OpenStep::Device, c.error, c.cause};
    // An outsider's group goes in with every row, and still "access denied" must come without the
    // advice to join it.
    EXPECT_EQ(PortFailureLine("COM3", failure, kOutsider, PortSystem::Windows), c.line);
  }
}

class OpenFailureLineTest : public ::testing::Test, public TransferFixture {};

// The engine's reason follows the fixed line, for a bare name and a path.
TEST_F(OpenFailureLineTest, FollowsThePortOpeningError) {
  struct Case {
    const char* port;
    SerialLink::OpenFailure failure;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"ttyUSB0",
       {SerialLink::OpenStep::Device, ENOENT, OpenCause::NoSuchPort},
       {" Port opening error ! ", " /dev/ttyUSB0: no such device (is the converter plugged in?) "}},
      {"/dev/pts/7",
       {SerialLink::OpenStep::Device, EBUSY, OpenCause::InUse},
       {" Port opening error ! ", " /dev/pts/7: in use by another program "}},
      {"ttyS0",
       {SerialLink::OpenStep::Settings, EINVAL, OpenCause::Other},
       {" Port opening error ! ", std::string(" /dev/ttyS0: ") + std::strerror(EINVAL) + " "}},
      // Nothing to name without a port, nor without an errno.
      {"", {SerialLink::OpenStep::Name, ENOENT, OpenCause::NoSuchPort}, {" Port opening error ! "}},
      {"ttyUSB0",
       {SerialLink::OpenStep::Events, 0, OpenCause::EventsMissing},
       {" Port opening error ! "}},
  };
  // All rows share one window and the log is compared whole, so each opening has to clear the
  // lines of the one before. A failed opening leaves PortOpen false, which is why the next click
  // opens again instead of closing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    options.portName = c.port;
    link.openResult = SerialLink::kCannotOpen;
    link.openFailure = c.failure;
    Button_OpenClick(ctx);
    EXPECT_EQ(window.log, c.log);
    EXPECT_FALSE(state.PortOpen);
  }
}

}  // namespace

}  // namespace telvano
