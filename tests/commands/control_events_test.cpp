// What the work means for a front end's commands reaches a front end without
// a window as typed events, in the order the work makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/dump_commands.h"
#include "commands/port_opening.h"
#include "support/fake_serial_link.h"
#include "transfer/dump_capture.h"
#include "transfer/transfer_context.h"

namespace telvano {

namespace {

// With no default case, a compiler that warns about unhandled enumerators can point here when a
// command is added. The "?" after the switch is reached only by a value outside the list.
const char* Name(Command command) {
  switch (command) {
    case Command::SendTest: return "SendTest";
    case Command::SaveDump: return "SaveDump";
    case Command::MemoryDump: return "MemoryDump";
    case Command::LoadFile: return "LoadFile";
    case Command::WriteToMemory: return "WriteToMemory";
    case Command::PortCommand: return "PortCommand";
  }
  return "?";
}

const char* Name(PortCommandOffer offer) {
  switch (offer) {
    case PortCommandOffer::Open: return "Open";
    case PortCommandOffer::Close: return "Close";
    case PortCommandOffer::StopDump: return "StopDump";
  }
  return "?";
}

// A front end with no controls at all: it keeps the events about commands.
class CommandEventRecorder final : public TransferEvents, public Questions, public UiLoop {
 public:
  void logLine(LogKind, const std::string&) override {}
  void errorShown(const std::string&) override {}
  // Says yes at once, so a command that asks goes on without a user and the question leaves no
  // event.
  bool ask(Question, const std::string&) override { return true; }
  void processPendingWork() override {}
  void pause(int) override {}
  // Drops the callback: work put off this way does not run here, so the recorded events come only
  // from what the tests call directly.
  void runAfter(int, std::function<void()>) override {}
  void startTicking() override {}

  void commandsAvailable(bool available) override {
    events.push_back(std::string("all ") + (available ? "on" : "off"));
  }
  // Recorded apart from "all on", so a test can tell which of the two calls gave the commands
  // back.
  void commandsAvailableWithPortCommand() override { events.push_back("all on with port"); }
  void commandAvailable(Command command, bool available) override {
    events.push_back(std::string(Name(command)) + (available ? " on" : " off"));
  }
  void portCommandOffers(PortCommandOffer offer) override {
    events.push_back(std::string("port offers ") + Name(offer));
  }
  // The converter is part of the text in both directions: "port closed usb" shows that closing
  // still passes on the converter type set before opening.
  void portShown(bool open, ConverterType converter) override {
    events.push_back(std::string("port ") + (open ? "open" : "closed") +
                     (converter == ConverterType::VirtualCom ? " usb" : ""));
  }
  void statusShown(const std::string& text) override { events.push_back("status '" + text + "'"); }
  void typedTextCleared() override { events.push_back("typed text cleared"); }

  std::vector<std::string> events;
};

// The declaration order matters: state refers into owned, and ctx is built from the members above
// it, so ctx comes last.
struct ControlEventsTest : ::testing::Test {
  std::unique_ptr<TransferState> owned = std::make_unique<TransferState>();
  TransferState& state = *owned;
  TransferOptions options;
  CommandEventRecorder front;
  FakeSerialLink link;
  TransferContext ctx{state, options, front, link, [](int) {}};
};

TEST_F(ControlEventsTest, ADumpHoldsTheCommandsBackAndItsEndGivesSaveAndDumpBack) {
  // An open, settled port is set up by hand, so no events of an opening precede those of ArmDump.
  state.PortOpen = true;
  state.LinkClosed = false;
  state.Settling = false;
  ASSERT_TRUE(ArmDump(ctx));
  // The order counts: "all off" after "SendTest on" would leave a front end that applies the
  // events in turn with the test held back too.
  EXPECT_EQ(front.events, (std::vector<std::string>{"status ''", "all off", "SendTest on",
                                                    "port offers StopDump"}));
  front.events.clear();
  // A whole message, F0 to F7, in one block: a single call both begins and ends the dump, so the
  // events of both steps appear together.
  const uint8_t block[] = {0xF0, 0x43, 0x00, 0xF7};
  HandleIncomingBytes(ctx, block, 4);
  // The dump began: no request is sent into it any more; then it ended.
  EXPECT_EQ(front.events, (std::vector<std::string>{"SendTest off", "SaveDump on", "MemoryDump on",
                                                    "port offers Close"}));
}

TEST_F(ControlEventsTest, OpeningAndClosingShowThePortAndGiveEveryCommandBack) {
  options.portName = "ttyUSB0";
  options.converter = ConverterType::VirtualCom;
  ASSERT_TRUE(OpenPort(ctx));
  const std::vector<std::string> opened = front.events;
  // An ASSERT, because front() and end() - 3 below need that many elements; four covers the first
  // event and the last three without overlap.
  ASSERT_GE(opened.size(), 4u);
  EXPECT_EQ(opened.front(), "PortCommand off");
  EXPECT_NE(std::find(opened.begin(), opened.end(), "port open usb"), opened.end());
  // Only the tail is compared exactly; what comes between the first event and these three is left
  // open, apart from the port line searched for above.
  EXPECT_EQ(std::vector<std::string>(opened.end() - 3, opened.end()),
            (std::vector<std::string>{"typed text cleared", "status ''", "all on with port"}));

  front.events.clear();
  state.LinkClosed = true;  // the fake engine reports no Closed
  ClosePort(ctx, UnsavedDump::Drop);
  EXPECT_EQ(front.events.front(), "PortCommand off");
  EXPECT_NE(std::find(front.events.begin(), front.events.end(), "port closed usb"),
            front.events.end());
  EXPECT_EQ(front.events.back(), "all on with port");
}

}  // namespace

}  // namespace telvano
