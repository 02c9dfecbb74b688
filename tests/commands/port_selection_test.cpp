// The port list at start-up and the choice of port and converter type, on a
// window without a display.
#include <gtest/gtest.h>

#include "transfer/converter_controls.h"
#include "support/fake_window.h"
#include "transfer/transfer_state.h"
#include "commands/port_selection.h"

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
  auto state = std::make_unique<TransferState>();
  state->PortName = c.stored;

  FillPortList(window, *state, Undescribed(c.present));

  EXPECT_EQ(window.portList, c.present);
  EXPECT_EQ(window.texts[Control::ComboBox1], c.shown);
  EXPECT_EQ(window.log, c.logged);
  // The stored name stays, found or not: an opening without another choice
  // tries it and fails.
  EXPECT_EQ(state->PortName, c.stored);
  // The missing-port line is no refusal: no beep.
  EXPECT_EQ(window.effectsMatching({"beep"}).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortListTest,
    ::testing::Values(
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
        // A path that is there is taken as it is, listed or not.
        ListCase{"existing path", "/dev/null", {"ttyUSB0"}, "/dev/null", {}},
        ListCase{"blanks kept", "my port", {"my port"}, "my port", {}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(PortListTest, MissingPortLineIsShownBeforeStartUpGoesOn) {
  FakeWindow window;
  auto state = std::make_unique<TransferState>();
  state->PortName = "ttyUSB7";

  FillPortList(window, *state, {});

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
  auto state = std::make_unique<TransferState>();
  const std::string stored = "/dev/serial/by-id/" + std::string(282, 'x');
  state->PortName = stored;
  // Even when its first 255 bytes name a port that is there.
  FillPortList(window, *state, Undescribed({stored.substr(0, 255)}));

  EXPECT_EQ(window.log, (std::vector<std::string>{PortNotExistsLine(stored),
                                                  " Port name too long: 300 characters, at most 255 "}));
  EXPECT_EQ(state->PortName, "");
  EXPECT_EQ(window.texts[Control::ComboBox1], "");
}

TEST(PortListTest, StableLinkStoredIsFoundByItsPath) {
  FakeWindow window;
  auto state = std::make_unique<TransferState>();
  state->PortName = "/dev/serial/by-id/usb-FTDI_MIDI-if00-port0";

  FillPortList(window, *state,
               {{"/dev/serial/by-id/usb-FTDI_MIDI-if00-port0", "ttyUSB3, MIDI Cable"},
                {"ttyUSB3", "MIDI Cable"}});

  EXPECT_EQ(window.texts[Control::ComboBox1], "/dev/serial/by-id/usb-FTDI_MIDI-if00-port0");
  EXPECT_TRUE(window.log.empty());
  EXPECT_EQ(window.portDescriptions, (std::vector<std::string>{"ttyUSB3, MIDI Cable", "MIDI Cable"}));
}

// Opening the drop-down lists the ports again: the box keeps what it showed,
// whether chosen, typed or empty, and neither the log nor PortName change.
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
    auto state = std::make_unique<TransferState>();
    state->PortName = "stored";
    window.setPortList(Undescribed({"ttyUSB0", "ttyUSB1"}));
    window.texts[Control::ComboBox1] = c.shown;
    window.effects.clear();

    RefillPortList(window, Undescribed(c.now));

    EXPECT_EQ(window.portList, c.now);
    EXPECT_EQ(window.texts[Control::ComboBox1], c.shown);
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(window.effectsMatching({"process", "beep"}).size(), 0u);
    EXPECT_EQ(state->PortName, "stored");
  }
}

TEST(ComboBox1ChangeTest, TypedTextBecomesThePortNameWhole) {
  FakeWindow window;
  auto state = std::make_unique<TransferState>();
  state->PortName = "ttyUSB0";

  for (const std::string& typed :
       std::vector<std::string>{"t", "/dev/pts/12", "", "my port ", std::string(255, 'x')}) {
    window.texts[Control::ComboBox1] = typed;
    ComboBox1Change(window, *state);
    EXPECT_EQ(state->PortName, typed);
  }
}

TEST(ComboBox1ChangeTest, NameLongerThan255BytesIsRefusedWhenTyped) {
  FakeWindow window;
  auto state = std::make_unique<TransferState>();
  state->PortName = "ttyUSB0";
  // 128 two-byte characters: 256 bytes.
  std::string typed;
  for (int i = 0; i < 128; ++i) typed += "\xC3\xA9";
  window.texts[Control::ComboBox1] = typed;

  ComboBox1Change(window, *state);

  EXPECT_EQ(state->PortName, "ttyUSB0");
  EXPECT_EQ(window.texts[Control::ComboBox1], "ttyUSB0");
  EXPECT_EQ(window.effectsMatching({"log:", "beep"}),
            (std::vector<std::string>{"log:  Port name too long (max 255 bytes) ", "beep"}));
}

struct TypeCase {
  const char* what;
  bool virtualChecked;
  int itemIndex;
  void (*handler)(WindowOps&);
  std::string label;
  bool radioEnabled;
};

class ConverterChoiceTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ConverterChoiceTest, Label1AndRadioGroupFollowTheChoice) {
  const TypeCase& c = GetParam();
  FakeWindow window;
  window.texts[Control::Label1] = "unchanged";
  window.enabled[Control::RadioGroup1] = !c.radioEnabled;  // so a change shows
  window.checked[Control::CheckBox1] = c.virtualChecked;
  window.indexes[Control::RadioGroup1] = c.itemIndex;

  c.handler(window);

  EXPECT_EQ(window.texts[Control::Label1], c.label);
  if (c.handler == &CheckBox1Click) {
    EXPECT_EQ(window.isEnabled(Control::RadioGroup1), c.radioEnabled);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterChoiceTest,
    ::testing::Values(
        TypeCase{"radio_cts", false, 0, &RadioGroup1Click, kLabelCtsHandshake, false},
        TypeCase{"radio_rts", false, 1, &RadioGroup1Click, kLabelRtsHandshake, false},
        TypeCase{"radio_none_counts_as_rts", false, -1, &RadioGroup1Click, kLabelRtsHandshake, false},
        // The radio group's handler does not look at the box.
        TypeCase{"radio_ignores_virtual", true, 0, &RadioGroup1Click, kLabelCtsHandshake, false},
        TypeCase{"box_checked", true, 1, &CheckBox1Click, "Virtual COM  -  MIDI  31250 Bd", false},
        TypeCase{"box_cleared_cts", false, 0, &CheckBox1Click, "CTS  handshake      38400 Bd", true},
        TypeCase{"box_cleared_rts", false, 1, &CheckBox1Click, "RTS  handshake   38400/19200 Bd",
                 true}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
