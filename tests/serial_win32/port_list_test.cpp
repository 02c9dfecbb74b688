// The Windows port list from the serial map's names, the COM port names, and
// the sorting of the system's error codes into the causes the user is told.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "serial/device_path.h"
#include "serial/open_cause.h"
#include "serial/port_probe.h"
#include "serial/win32_calls.h"

namespace telvano {

namespace {

TEST(ComPortChoices, ByNumberOnceEachWithTheirFriendlyNames) {
  const std::vector<std::string> names = {"COM10", "COM3", "COM2", "COM3", "CNCA0"};
  const std::map<std::string, std::string> friendly = {
      {"COM3", "USB Serial Port (COM3)"},
      {"COM10", "MIDI Cable"},
      {"COM7", "Not present (COM7)"},
  };
  const std::vector<PortChoice> expected = {
      {"COM2", ""}, {"COM3", "USB Serial Port"}, {"COM10", "MIDI Cable"}, {"CNCA0", ""}};
  EXPECT_EQ(ComPortChoices(names, friendly), expected);
  EXPECT_TRUE(ComPortChoices({}, friendly).empty());
}

TEST(ComPortChoices, TheSystemListHasOnlyPortNames) {
  for (const PortChoice& p : ListPortChoices()) {
    EXPECT_FALSE(p.name.empty());
    EXPECT_EQ(p.name.find('\\'), std::string::npos) << p.name;
  }
}

// COM10 and above open only as \\.\COM10, so every bare name is looked up
// there; a path given whole is used as it is, and messages name the port.
TEST(ComPortNames, BareNamesGoUnderTheDevicePrefix) {
  struct Case {
    const char* given;
    const char* device;
    const char* shown;
  };
  const Case cases[] = {{"COM3", "\\\\.\\COM3", "COM3"},
                        {"COM10", "\\\\.\\COM10", "COM10"},
                        {"\\\\.\\COM12", "\\\\.\\COM12", "COM12"},
                        {"//./COM4", "//./COM4", "COM4"}};
  for (const Case& c : cases) {
    EXPECT_EQ(DevicePathOf(c.given), c.device);
    EXPECT_EQ(PortNameShown(c.given), c.shown);
  }
  EXPECT_FALSE(IsDevicePath("COM3"));
  EXPECT_FALSE(IsDevicePath("\\\\COM3"));
}

TEST(OpenCauseOnWindows, SortsTheSystemsCodes) {
  struct Case {
    DWORD error;
    OpenCause cause;
  };
  const Case cases[] = {
      {0, OpenCause::None},
      {ERROR_FILE_NOT_FOUND, OpenCause::NoSuchPort},
      {ERROR_PATH_NOT_FOUND, OpenCause::NoSuchPort},
      {ERROR_ACCESS_DENIED, OpenCause::InUse},
      {ERROR_SHARING_VIOLATION, OpenCause::InUse},
      {ERROR_INVALID_FUNCTION, OpenCause::NotSerialPort},
      {ERROR_NOT_SUPPORTED, OpenCause::NotSerialPort},
      {ERROR_GEN_FAILURE, OpenCause::NotResponding},
      {ERROR_FILENAME_EXCED_RANGE, OpenCause::BadName},
      {ERROR_INVALID_PARAMETER, OpenCause::Other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenCauseOf(static_cast<int>(c.error)), c.cause) << c.error;
  }
  // The codes the engine gives for causes it finds by itself sort back.
  for (OpenCause cause : {OpenCause::NoSuchPort, OpenCause::BadName, OpenCause::InUse,
                          OpenCause::NotSerialPort, OpenCause::NotResponding}) {
    EXPECT_EQ(OpenCauseOf(SystemErrorOf(cause)), cause);
  }
}

TEST(OpenCauseOnWindows, TheSystemsWordsWithoutLineBreak) {
  const std::string words = SystemErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(words.empty());
  EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
  EXPECT_NE(words.back(), '.');
  EXPECT_EQ(SystemErrorText(0x7ffffff0), "error 2147483632");
}

}  // namespace

}  // namespace telvano
