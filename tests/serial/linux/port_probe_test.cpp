#include "serial/port_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace telvano {

namespace fs = std::filesystem;

// Readable failures (found by argument-dependent lookup, so beside the type).
void PrintTo(const PortChoice& choice, std::ostream* out) {
  *out << "{\"" << choice.name << "\", \"" << choice.description << "\"}";
}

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

// A /dev with by-id links and a /sys that describes the USB devices, laid
// out as the kernel does: a usb-serial port (ttyUSB) hangs below its USB
// interface, an ACM port's device is the interface itself; "product" and
// "manufacturer" belong to the USB device above the interface.
class PortChoicesTest : public PortProbeTest {
 protected:
  void SetUp() override {
    PortProbeTest::SetUp();
    sys = fs::path(::testing::TempDir()) /
          ("sys-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(sys);
    UsbDevice("usb1/1-1", "MIDI Cable", "Acme", "1-1:1.0/ttyUSB10", "ttyUSB10");
    UsbDevice("usb1/1-2", "FT232R USB UART", "FTDI", "1-2:1.0/ttyUSB2", "ttyUSB2");
    UsbDevice("usb2/2-1", "Acme USB MIDI", "Acme", "2-1:1.0", "ttyACM0");
    // A built-in UART: a device, but no USB product above it.
    fs::create_directories(sys / "devices/platform/serial8250");
    fs::create_directories(sys / "class/tty/ttyS1");
    fs::create_directory_symlink(sys / "devices/platform/serial8250", sys / "class/tty/ttyS1/device");

    fs::create_symlink("../../ttyUSB2", dev / "serial/by-id/usb-FTDI_FT232R_USB_UART_A9012345-if00-port0");
    fs::create_symlink("../../ttyACM0", dev / "serial/by-id/usb-Acme_Acme_USB_MIDI_0001-if00");
    // Stale or foreign links are no choices.
    fs::create_symlink("../../ttyUSB7", dev / "serial/by-id/usb-Gone_Device-if00-port0");
    fs::create_symlink("/tmp/ttyUSB2", dev / "serial/by-id/usb-Elsewhere-if00-port0");
  }
  void TearDown() override {
    fs::remove_all(sys);
    PortProbeTest::TearDown();
  }

  void UsbDevice(const std::string& device, const std::string& product, const std::string& maker,
                 const std::string& below, const std::string& tty) {
    const fs::path top = sys / "devices/pci0000:00" / device;
    fs::create_directories(top / below);
    std::ofstream(top / "product") << product << "\n";
    std::ofstream(top / "manufacturer") << maker << "\n";
    fs::create_directories(sys / "class/tty" / tty);
    fs::create_directory_symlink(top / below, sys / "class/tty" / tty / "device");
  }

  PortProbe ProbeWithSys() {
    return PortProbe(dev.string(), sys.string(),
                     [this](const std::string& name) { return realUarts.count(name) > 0; });
  }

  fs::path sys;
};

TEST_F(PortChoicesTest, OffersStableLinksFirstThenKernelNamesWithTheirDescriptions) {
  const std::string byId = (dev / "serial/by-id").string() + "/";
  const std::vector<PortChoice> expected = {
      // The link's name already says maker and product: only the kernel name.
      {byId + "usb-Acme_Acme_USB_MIDI_0001-if00", "ttyACM0"},
      {byId + "usb-FTDI_FT232R_USB_UART_A9012345-if00-port0", "ttyUSB2"},
      // The one from the base fixture says nothing of "MIDI Cable".
      {byId + "usb-FTDI_MIDI-if00-port0", "ttyUSB10, MIDI Cable (Acme)"},
      {"ttyUSB2", "FT232R USB UART (FTDI)"},
      {"ttyUSB10", "MIDI Cable (Acme)"},
      // The product names its maker: not twice.
      {"ttyACM0", "Acme USB MIDI"},
      {"ttyS1", ""},
      {"ttyS4", ""},
  };
  EXPECT_EQ(ProbeWithSys().port_choices(), expected);
}

TEST_F(PortChoicesTest, EveryOfferedNameIsAvailableAndLinksLeadToListedPorts) {
  const PortProbe probe = ProbeWithSys();
  const std::vector<std::string> present = probe.present_ports();
  for (const PortChoice& choice : probe.port_choices()) {
    SCOPED_TRACE(choice.name);
    // A bare name is a present port itself; a path (a by-id link) leads
    // to one in the device folder.
    const fs::path path = choice.name.front() == '/' ? fs::path(choice.name) : dev / choice.name;
    const fs::path target = fs::canonical(path);
    EXPECT_EQ(target.parent_path(), fs::canonical(dev));
    EXPECT_NE(std::find(present.begin(), present.end(), target.filename().string()), present.end());
  }
}

TEST_F(PortChoicesTest, WithoutSysfsTheChoicesAreUndescribed) {
  // The probe of the base fixture has no sysfs; links still lead to ports.
  const std::vector<PortChoice> choices = Probe().port_choices();
  ASSERT_EQ(choices.size(), 8u);
  EXPECT_EQ(choices[2].description, "ttyUSB10");
  for (std::size_t i = 3; i < choices.size(); ++i) EXPECT_EQ(choices[i].description, "") << i;
}

TEST_F(PortChoicesTest, APortUnpluggedTakesItsLinkAlong) {
  fs::remove(dev / "ttyUSB2");
  std::vector<std::string> names;
  for (const PortChoice& c : ProbeWithSys().port_choices()) names.push_back(c.name);
  for (const std::string& name : names) EXPECT_EQ(name.find("ttyUSB2"), std::string::npos);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.find("FT232R") != std::string::npos; }),
            0);
}

}  // namespace

}  // namespace telvano
