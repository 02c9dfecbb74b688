#include "serial/port_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A /dev of our own: plain files stand for the device nodes, since the probe
// goes by the names and never opens a ttyUSB or ttyACM device.
class PortProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dev / "serial/by-id");
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS4", "ttyS31",
                             "tty0", "tty", "ttyUSB", "ttyUSBx", "ttyAMA0", "console", "null"}) {
      std::ofstream(dev / name).put('\0');
    }
    fs::create_symlink("../../ttyUSB10", dev / "serial/by-id/usb-FTDI_MIDI-if00-port0");
  }

  PortProbe Probe() {
    return PortProbe(dev.string(), [this](const std::string& name) {
      asked.insert(name);
      return realUarts.count(name) > 0;
    });
  }

  TempFolder devFolder{"telvano-dev"};
  const fs::path dev = devFolder.path();
  std::set<std::string> realUarts{"ttyS1", "ttyS4"};
  std::set<std::string> asked;
};

TEST_F(PortProbeTest, ListsPresentPortsInNaturalOrder) {
  EXPECT_EQ(Probe().present_ports(),
            (std::vector<std::string>{"ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS1", "ttyS4"}));
  // Only the ttyS names need the UART's word.
  EXPECT_EQ(asked, (std::set<std::string>{"ttyS0", "ttyS1", "ttyS4", "ttyS31"}));
}

TEST_F(PortProbeTest, NoDeviceDirectoryMeansNoPorts) {
  EXPECT_TRUE(PortProbe((dev / "missing").string(), [](const std::string&) { return true; })
                  .present_ports()
                  .empty());
}

TEST_F(PortProbeTest, SaysWhichNamesAreAvailable) {
  const PortProbe probe = Probe();
  struct Case {
    std::string name;
    bool available;
  };
  const Case cases[] = {
      {"ttyUSB2", true},
      {"ttyACM0", true},
      {"ttyS4", true},
      {(dev / "ttyUSB10").string(), true},
      {(dev / "serial/by-id/usb-FTDI_MIDI-if00-port0").string(), true},
      {"serial/by-id/usb-FTDI_MIDI-if00-port0", true},
      {"ttyS0", false},  // an empty 8250 slot
      {"ttyUSB3", false},
      {"tty0", false},
      {"console", false},
      {"", false},
      {"/tmp/ttyUSB2", false},  // a ttyUSB2 elsewhere is no port
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(probe.is_available(c.name), c.available);
  }
}

}  // namespace
