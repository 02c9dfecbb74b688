// The converter types: which one the window selects, and what each line
// operation does to the port (through the engine, down to the device) and
// when it pauses.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "fake_serial_device.h"
#include "commands/converter_controls.h"
#include "transfer/transfer_options.h"
#include "serial/tserial_event.h"
#include "support/fake_window.h"

namespace telvano {

namespace {

// The converter in use follows the last choice, while rs232Handshake takes only the RS232 ones:
// RtsHandshake then VirtualCom leaves converter at VirtualCom and rs232Handshake at RtsHandshake.
// The row without choices pins the defaults of TransferOptions, CtsHandshake for both.
TEST(ChosenConverterType, AnRs232ChoiceIsKeptWhileTheUsbConverterIsUsed) {
  struct Case {
    std::vector<ConverterType> chosen;  // in order
    ConverterType converter;
    ConverterType kept;
  };
  const Case cases[] = {
      {{}, ConverterType::CtsHandshake, ConverterType::CtsHandshake},
      {{ConverterType::RtsHandshake}, ConverterType::RtsHandshake, ConverterType::RtsHandshake},
      {{ConverterType::RtsHandshake, ConverterType::VirtualCom}, ConverterType::VirtualCom,
       ConverterType::RtsHandshake},
      {{ConverterType::VirtualCom, ConverterType::CtsHandshake}, ConverterType::CtsHandshake,
       ConverterType::CtsHandshake},
      {{ConverterType::RtsHandshake, ConverterType::VirtualCom, ConverterType::CtsHandshake},
       ConverterType::CtsHandshake, ConverterType::CtsHandshake},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chosen.size() << " choices");
    TransferOptions options;
    for (ConverterType type : c.chosen) ChooseConverter(options, type);
    EXPECT_EQ(options.converter, c.converter);
    EXPECT_EQ(options.rs232Handshake, c.kept);
  }
}

// One timeline of what reaches the device and of the pauses, in order.
class LineTimeline {
 public:
  // The hook keeps a pointer to this object, so the timeline must outlive the last settings change
  // on the device. An entry is the speed and three fixed places, with "-" for a signal that is
  // off: 38400 with RTS off, DTR on and CTS flow on gives "38400 - DTR CTS-flow".
  explicit LineTimeline(FakeSerialDevice& device) {
    device.on_apply = [this](const LineSettings& s) {
      add(std::to_string(s.speed) + (s.rts_on ? " RTS" : " -") + (s.dtr_on ? " DTR" : " -") +
          (s.cts_flow ? " CTS-flow" : " -"));
    };
  }
  // Records the pause instead of waiting, so pauses line up with the settings changes and cost the
  // test no time.
  std::function<void(int)> sleeper() {
    return [this](int ms) { add("sleep " + std::to_string(ms)); };
  }
  // Empties the list as it returns it, so each expectation covers only what happened since the
  // previous call.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }

 private:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// Each list holds the entries of one operation, in order. An empty list is a check too: the
// operation must neither touch the line nor pause.
struct ConverterCase {
  const char* name;
  ConverterType type;
  std::vector<std::string> opening;
  std::vector<std::string> receiveLine;
  std::vector<std::string> enterWrite;
  std::vector<std::string> leaveWrite;
};

class ConverterLineTest : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConverterLineTest, SettingsAndPausesOfEachOperation) {
  const ConverterCase& c = GetParam();
  // Destruction runs in reverse order: the engine goes first, while the device and the timeline
  // its hook points to still exist.
  FakeSerialDevice device;
  LineTimeline timeline(device);
  Tserial_event engine(device);

  ASSERT_EQ(engine.open_port("ttyUSB0", OpeningSpeed(c.type), 0, 8, false), SerialLink::kOpenOk);
  // Read without waiting, so the opening settings must have reached the device by the time
  // open_port returns.
  EXPECT_EQ(timeline.take(), c.opening);
  ApplyReceiveLine(engine, c.type);
  EXPECT_EQ(timeline.take(), c.receiveLine);
  EnterWriteLine(engine, c.type, timeline.sleeper());
  EXPECT_EQ(timeline.take(), c.enterWrite);
  // Leaving is not a plain mirror of entering. CtsHandshake applies its receive settings again
  // although entering changed nothing, and RtsHandshake must pause 200 ms before going from 19200
  // back to 38400, then 300 ms after it.
  LeaveWriteLine(engine, c.type, timeline.sleeper());
  EXPECT_EQ(timeline.take(), c.leaveWrite);
  engine.close_port();
}

INSTANTIATE_TEST_SUITE_P(
    Converters, ConverterLineTest,
    ::testing::Values(
        ConverterCase{"VirtualCom",
                      ConverterType::VirtualCom,
                      {"31250 RTS DTR -"},
                      {"31250 - DTR -"},
                      {},
                      {}},
        ConverterCase{"CtsHandshake",
                      ConverterType::CtsHandshake,
                      {"38400 RTS DTR -"},
                      {"38400 - DTR CTS-flow"},
                      {},
                      {"38400 - DTR CTS-flow"}},
        ConverterCase{"RtsHandshake",
                      ConverterType::RtsHandshake,
                      {"38400 RTS DTR -"},
                      {"38400 - DTR -"},
                      {"19200 RTS DTR -", "sleep 300"},
                      {"sleep 200", "38400 - DTR -", "sleep 300"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowOpenConverter, VirtualComNamesTheOpenPortInLabel1) {
  // The RS232 types must leave the window untouched; a new window for each keeps one type's
  // effects out of the other's check.
  for (ConverterType type : {ConverterType::CtsHandshake, ConverterType::RtsHandshake}) {
    FakeWindow window;
    ShowOpenConverter(window, type);
    EXPECT_TRUE(window.effects.empty());
  }
  FakeWindow window;
  ShowOpenConverter(window, ConverterType::VirtualCom);
  EXPECT_EQ(window.effects, (std::vector<std::string>{"disable RadioGroup1",
                                                      "text Label1=Virtual COM  -  MIDI 31250 Bd"}));
}

}  // namespace

}  // namespace telvano
