// The port list at start-up and the choice of port, on a window without a
// display.
#include <gtest/gtest.h>

#include "support/fake_window.h"
#include "transfer/transfer_options.h"
#include "commands/port_selection.h"

namespace telvano {

namespace {

struct ListCase {
  const char* what;
  std::string stored;
  std::vector<std::string> present;
  std::string shown;                 // the text the box shows afterwards
  std::vector<std::string> logged;   // lines added to the log
};

std::vector<PortChoice> Undescribed(const std::vector<std::string>& names) {
  std::vector<PortChoice> out;
  for (const std::string& n : names) out.push_back({n, ""});
  return out;
}

class PortListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PortListTest, ShowsTheStoredPortOrSaysItIsMissing) {
  const ListCase& c = GetParam();
  FakeWindow window;
  TransferOptions options;
  options.portName = c.stored;

  FillPortList(window, options, Undescribed(c.present));

  EXPECT_EQ(window.portList, c.present);
  EXPECT_EQ(window.texts[Control::ComboBox1], c.shown);
  EXPECT_EQ(window.log, c.logged);
  // The stored name stays, found or not: an opening without another choice
  // tries it and fails.
  EXPECT_EQ(options.portName, c.stored);
  // The missing-port line is no refusal: no beep.
  EXPECT_EQ(window.effectsMatching({"beep"}).size(), 0u);
}

std::vector<ListCase> ListCases() {
  std::vector<ListCase> cases = {
      ListCase{"no settings, two ports", "", {"ttyUSB0", "ttyS0"}, "", {" Port    not exists"}},
      ListCase{"stored port present", "ttyUSB1", {"ttyUSB0", "ttyUSB1"}, "ttyUSB1", {}},
      // A missing port keeps its line but stays in the box, so the next
      // exit stores it again.
      ListCase{"stored port gone", "ttyUSB3", {"ttyUSB0"}, "ttyUSB3",
               {" Port  ttyUSB3  not exists"}},
      ListCase{"no port at all", "ttyACM0", {}, "ttyACM0", {" Port  ttyACM0  not exists"}},
      ListCase{"case matters", "ttyusb0", {"ttyUSB0"}, "ttyusb0", {" Port  ttyusb0  not exists"}},
      ListCase{"missing path", "/dev/telvano-missing/ttyUSB0", {"ttyUSB0"},
               "/dev/telvano-missing/ttyUSB0", {" Port  /dev/telvano-missing/ttyUSB0  not exists"}},
      ListCase{"blanks kept", "my port", {"my port"}, "my port", {}},
  };
#ifndef _WIN32
  // A path that is there is taken as it is, listed or not. (Windows has no
  // device path that is surely there.)
  cases.push_back(ListCase{"existing path", "/dev/null", {"ttyUSB0"}, "/dev/null", {}});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortListTest, ::testing::ValuesIn(ListCases()),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(PortListTest, MissingPortLineIsShownBeforeStartUpGoesOn) {
  FakeWindow window;
  TransferOptions options;
  options.portName = "ttyUSB7";

  FillPortList(window, options, {});

  // The line is painted at once, then the window goes on being made.
  const auto tail = window.effectsMatching({"log:", "process"});
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_EQ(tail[0], "log:  Port  ttyUSB7  not exists");
  EXPECT_EQ(tail[1], "process");
}

// A stored name too long to be a port name is never cut to one (which could
// be another device): it is refused whole, with the reason, and nothing is
// left for "Open port" to open.
TEST(PortListTest, StoredNameTooLongIsRefusedWholeWithTheReason) {
  FakeWindow window;
  TransferOptions options;
  const std::string stored = "/dev/serial/by-id/" + std::string(282, 'x');
  options.portName = stored;
  // Even when its first 255 bytes name a port that is there.
  FillPortList(window, options, Undescribed({stored.substr(0, 255)}));

  EXPECT_EQ(window.log, (std::vector<std::string>{PortNotExistsLine(stored),
                                                  " Port name too long: 300 characters, at most 255 "}));
  EXPECT_EQ(options.portName, "");
  EXPECT_EQ(window.texts[Control::ComboBox1], "");
}

TEST(PortListTest, StableLinkStoredIsFoundByItsPath) {
  FakeWindow window;
  TransferOptions options;
  options.portName = "/dev/serial/by-id/usb-FTDI_MIDI-if00-port0";

  FillPortList(window, options,
               {{"/dev/serial/by-id/usb-FTDI_MIDI-if00-port0", "ttyUSB3, MIDI Cable"},
                {"ttyUSB3", "MIDI Cable"}});

  EXPECT_EQ(window.texts[Control::ComboBox1], "/dev/serial/by-id/usb-FTDI_MIDI-if00-port0");
  EXPECT_TRUE(window.log.empty());
  EXPECT_EQ(window.portDescriptions, (std::vector<std::string>{"ttyUSB3, MIDI Cable", "MIDI Cable"}));
}

// Opening the drop-down lists the ports again: the box keeps what it showed,
// whether chosen, typed or empty, and neither the log nor the port name change.
TEST(RefillPortListTest, NewListKeepsTheShownTextAndLogsNothing) {
  struct Case {
    const char* what;
    std::string shown;
    std::vector<std::string> now;
  };
  const Case cases[] = {
      {"chosen port still there", "ttyUSB0", {"ttyUSB0", "ttyUSB1"}},
      {"a new converter appears", "ttyUSB0", {"ttyUSB0", "ttyACM0"}},
      {"chosen port unplugged", "ttyUSB1", {"ttyUSB0"}},
      {"typed path", "/dev/pts/7", {"ttyUSB0"}},
      {"empty box", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWindow window;
    TransferOptions options;
    options.portName = "stored";
    window.setPortList(Undescribed({"ttyUSB0", "ttyUSB1"}));
    window.texts[Control::ComboBox1] = c.shown;
    window.effects.clear();

    RefillPortList(window, Undescribed(c.now));

    EXPECT_EQ(window.portList, c.now);
    EXPECT_EQ(window.texts[Control::ComboBox1], c.shown);
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(window.effectsMatching({"process", "beep"}).size(), 0u);
    EXPECT_EQ(options.portName, "stored");
  }
}

TEST(ComboBox1ChangeTest, TypedTextBecomesThePortNameWhole) {
  FakeWindow window;
  TransferOptions options;
  options.portName = "ttyUSB0";

  for (const std::string& typed :
       std::vector<std::string>{"t", "/dev/pts/12", "", "my port ", std::string(255, 'x')}) {
    window.texts[Control::ComboBox1] = typed;
    ComboBox1Change(window, options);
    EXPECT_EQ(options.portName, typed);
  }
}

TEST(ComboBox1ChangeTest, NameLongerThan255BytesIsRefusedWhenTyped) {
  FakeWindow window;
  TransferOptions options;
  options.portName = "ttyUSB0";
  // 128 two-byte characters: 256 bytes.
  std::string typed;
  for (int i = 0; i < 128; ++i) typed += "\xC3\xA9";
  window.texts[Control::ComboBox1] = typed;

  ComboBox1Change(window, options);

  EXPECT_EQ(options.portName, "ttyUSB0");
  EXPECT_EQ(window.texts[Control::ComboBox1], "ttyUSB0");
  EXPECT_EQ(window.effectsMatching({"log:", "beep"}),
            (std::vector<std::string>{"log:  Port name too long (max 255 bytes) ", "beep"}));
}

}  // namespace

}  // namespace telvano
