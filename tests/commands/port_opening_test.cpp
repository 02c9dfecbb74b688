// Opening and closing the port ("Open port" / "Close") on a window without a
// display and a recording engine.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/window_handlers.h"
#include "files/port_name.h"
#include "serial/device_path.h"
#include "commands/converter_controls.h"
#include "support/transfer_fixture.h"
#include "transfer/reset_transfer.h"
#include "commands/port_opening.h"
#include "support/options_builder.h"

namespace telvano {

namespace {

// What the port variant of the reset adds at the end of every outcome.
std::vector<std::string> PortResetTail() {
  // The effects are compared in order, so this list fixes the sequence too. Button_Open, which the
  // handler disables first, is enabled again only near the end.
  return {"text Edit_Data=",     std::string("text Label4=") + kLabel4Blank,
          "enable Button_Send",  "enable Button1",
          "enable Button2",      "enable Button3",
          "enable Bt_Load",      "enable Bt_Store",
          "enable Button_Open",  "enable CheckBox2"};
}

// The head is taken by value, so it can be extended and returned without touching the caller's
// list. Each test then spells out only the effects that come before the reset.
std::vector<std::string> Concat(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class OpenCloseTest : public ::testing::Test, public TransferFixture {
 protected:
  OpenCloseTest() { options.portName = "ttyUSB0"; }
};

TEST_F(OpenCloseTest, SuccessfulOpenShowsThePortOpenAndStartsTheTimer) {
  Button_OpenClick(ctx);

  // The whole list is compared, so an additional effect or a changed order fails as well. The
  // reset comes last, after the window already shows the port as open.
  EXPECT_EQ(window.effects,
            Concat({"disable Button_Open", "text Button_Open=Close", "lamp on",
                    "text Label9= Open", "disable ComboBox1", "disable CheckBox1",
                    "disable RadioGroup1", "enable Timer1", "clear"},
                   PortResetTail()));
  ASSERT_EQ(link.openCalls.size(), 1u);
  // Apart from the port name the options are left at their defaults, and these must lead to 38400
  // baud, parity 0 and 8 bits.
  const auto& call = link.openCalls[0];
  EXPECT_EQ(call.name, "ttyUSB0");
  EXPECT_EQ(call.speed, 38400);
  EXPECT_EQ(call.parity, 0);
  EXPECT_EQ(call.byteSize, 8);
  EXPECT_FALSE(call.modemEvents);
  EXPECT_EQ(link.receiveSize, 8);

  EXPECT_TRUE(state.PortOpen);
  EXPECT_FALSE(state.LinkClosed);
  // A fresh opening starts in the settling state with three ticks to go, and the transfer does not
  // count as done.
  EXPECT_EQ(state.SettleTicks, 3);
  EXPECT_TRUE(state.Settling);
  EXPECT_FALSE(state.TransferDone);
}

TEST_F(OpenCloseTest, FailedOpenReportsAndChangesNothingOnScreen) {
  link.openResult = SerialLink::kCannotOpen;
  window.log = {"old line"};

  Button_OpenClick(ctx);

  // Nothing stands between disabling the button and clearing the log: the lamp, Label9, the timer
  // and the converter controls are not touched when the opening fails.
  EXPECT_EQ(window.effects, Concat({"disable Button_Open", "clear", "log:  Port opening error ! ",
                                    "process", "beep"},
                                   PortResetTail()));
  // "Open port" is the caption from before the first opening, while a closing writes "Open".
  // Finding the old caption shows that the failure did not run the closing's steps.
  EXPECT_EQ(window.texts[Control::Button_Open], "Open port");
  EXPECT_EQ(window.texts[Control::Label9], "Closed");
  EXPECT_FALSE(window.lampLit);
  EXPECT_FALSE(state.PortOpen);
  EXPECT_TRUE(state.LinkClosed);
  EXPECT_TRUE(link.lines.empty());  // no line settings on a port that is not open
}

TEST_F(OpenCloseTest, EmptyPortNameFailsLikeAnyOtherUnopenableName) {
  options.portName = "";
  link.openResult = SerialLink::kCannotOpen;

  Button_OpenClick(ctx);

  // Only the fixed line is expected, because without a port name there is nothing a reason could
  // refer to.
  EXPECT_EQ(window.log, std::vector<std::string>{" Port opening error ! "});
  EXPECT_FALSE(state.PortOpen);
}

TEST_F(OpenCloseTest, NameTooLongToUseIsRefusedWithItsReason) {
  // One byte over the limit. The name must be turned down before the engine is asked, hence the
  // check for no open calls.
  options.portName = std::string(kMaxPortNameLength + 1, 'a');

  Button_OpenClick(ctx);

  EXPECT_TRUE(link.openCalls.empty());
  EXPECT_EQ(window.log, (std::vector<std::string>{" Port opening error ! ",
                                                  PortNameTooLongLine(options.portName)}));
  EXPECT_EQ(window.effectsMatching({"beep"}).size(), 1u);
  EXPECT_FALSE(state.PortOpen);
}

TEST_F(OpenCloseTest, NameOfFullCapacityIsTried) {
  // The slash and kMaxPortNameLength - 1 letters make exactly the limit, the longest name that
  // still reaches the engine.
  options.portName = "/" + std::string(kMaxPortNameLength - 1, 'a');

  Button_OpenClick(ctx);

  ASSERT_EQ(link.openCalls.size(), 1u);
  EXPECT_EQ(link.openCalls[0].name, options.portName);
}

TEST_F(OpenCloseTest, CloseShowsThePortClosedAndDropsTheBuffer) {
  Button_OpenClick(ctx);
  // A loaded file waiting to be written.
  state.DataLength = 100;
  state.Progress = 100;
  state.SendMode = true;
  state.DumpArmed = true;
  // Remembers how many effects the opening left, so that only those of the closing are compared.
  const std::size_t start = window.effects.size();

  Button_OpenClick(ctx);

  // The closing undoes the opening's changes step by step, except that Timer1 is missing from the
  // list: it is not switched off here.
  EXPECT_EQ(window.effectsSince(start),
            Concat({"disable Button_Open", "text Button_Open=Open", "lamp off",
                    "text Label9= Closed", "enable ComboBox1", "enable CheckBox1",
                    "enable RadioGroup1", "clear"},
                   PortResetTail()));
  EXPECT_EQ(link.closeCalls, 1);
  EXPECT_FALSE(state.PortOpen);
  EXPECT_TRUE(state.Settling);
  EXPECT_TRUE(state.TransferDone);
  EXPECT_EQ(state.DataLength, 0);
  EXPECT_FALSE(state.SendMode);
  EXPECT_FALSE(state.DumpArmed);
  // LinkClosed waits for the engine's Closed report.
  EXPECT_FALSE(state.LinkClosed);
}

TEST_F(OpenCloseTest, StopDuringAnArmedDumpClosesThePort) {
  Button_OpenClick(ctx);
  // The button carries another caption during a dump, but a click on it with the port open has to
  // close the port all the same.
  window.texts[Control::Button_Open] = "STOP !";
  state.DumpArmed = true;
  state.InBlock = true;
  state.DataLength = 40;
  // Switched off beforehand, so that the seven enabled controls at the end can only be the work of
  // the closing.
  window.setCommandControlsEnabled(false);

  Button_OpenClick(ctx);

  EXPECT_EQ(link.closeCalls, 1);
  EXPECT_EQ(window.texts[Control::Button_Open], "Open");
  EXPECT_EQ(state.DataLength, 0);
  EXPECT_FALSE(state.InBlock);
  EXPECT_EQ(window.commandControlsEnabled(), std::vector<bool>(7, true));
}

// A converter choice and what an opening followed by a closing must make of it. The same speed is
// expected in the state, in the open call and in the line settings.
struct ConverterCase {
  const char* what;
  bool virtualCom;
  bool rtsHandshake;
  int32_t speed;
  bool cts;
  std::string labelAfterOpen;
  bool radioEnabledAfterClose;
};

class ConverterOpenTest : public ::testing::TestWithParam<ConverterCase>, public TransferFixture {};

TEST_P(ConverterOpenTest, OpensWithTheConverterSettings) {
  const ConverterCase& c = GetParam();
  options.portName = "ttyUSB0";
  SetWindowConverter(options, c.virtualCom, c.rtsHandshake);
  // A marker text: if it is still there after the opening, the handler did not write to Label1.
  // Only the virtual COM case replaces it.
  window.texts[Control::Label1] = "as chosen";

  Button_OpenClick(ctx);

  EXPECT_EQ(state.BaudRate, c.speed);
  ASSERT_EQ(link.openCalls.size(), 1u);
  EXPECT_EQ(link.openCalls[0].speed, c.speed);
  ASSERT_EQ(link.lines.size(), 1u);
  EXPECT_EQ(link.lines[0].speed, c.speed);
  // RTS is off at the opening for all three converters; the CTS flag is what tells the cts case
  // from the others.
  EXPECT_FALSE(link.lines[0].rts);
  EXPECT_EQ(link.lines[0].cts, c.cts);
  EXPECT_EQ(window.texts[Control::Label1], c.labelAfterOpen);
  EXPECT_FALSE(window.isEnabled(Control::RadioGroup1));

  // The same handler closes the port now, since the first click left it open.
  Button_OpenClick(ctx);

  // With the virtual converter the handshake choice stays disabled after the closing as well,
  // whereas the other two controls come back in each case.
  EXPECT_EQ(window.isEnabled(Control::RadioGroup1), c.radioEnabledAfterClose);
  EXPECT_TRUE(window.isEnabled(Control::CheckBox1));
  EXPECT_TRUE(window.isEnabled(Control::ComboBox1));
  // Closing leaves the label as the opening left it.
  EXPECT_EQ(window.texts[Control::Label1], c.labelAfterOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConverterOpenTest,
    ::testing::Values(
        ConverterCase{"virtual_com", true, false, 31250, false, "Virtual COM  -  MIDI 31250 Bd",
                      false},
        ConverterCase{"cts", false, false, 38400, true, "as chosen", true},
        ConverterCase{"rts", false, true, 38400, false, "as chosen", true}),
    [](const auto& info) { return std::string(info.param.what); });

// The RTS converter switches between its speeds by the RTS line alone: a
// port that did not take the opening's line says so once, for it only. The
// port stays open either way.
TEST(RtsLineNotSetTest, SaidOnceAtTheOpeningForTheRtsConverterOnly) {
  struct Case {
    bool virtualCom;
    bool rtsHandshake;
    bool lineTaken;
    int said;
  };
  // Only the first row has both the RTS converter and a refused line. The last two rows refuse the
  // line as well, but for converters that must not mention it.
  const Case cases[] = {{false, true, false, 1},
                        {false, true, true, 0},
                        {false, false, false, 0},
                        {true, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.virtualCom << c.rtsHandshake << c.lineTaken);
    // A new fixture for each row: the port stays open after the click, so a second click on the
    // same one would close it.
    TransferFixture f;
    f.options.portName = "ttyUSB0";
    SetWindowConverter(f.options, c.virtualCom, c.rtsHandshake);
    f.link.setLineResult = c.lineTaken;
    Button_OpenClick(f.ctx);
    EXPECT_TRUE(f.state.PortOpen);
    const std::string line = "log: " + RtsLineNotSetLine("ttyUSB0");
    // Counting instead of searching also catches a line that is logged twice.
    EXPECT_EQ(std::count(f.window.effects.begin(), f.window.effects.end(), line), c.said);
  }
  // The loop compares the log with the function's own result, so the wording itself has to be
  // checked separately.
  EXPECT_EQ(RtsLineNotSetLine("ttyUSB0"),
            " " + PortNameShown("ttyUSB0") +
                ": the port did not set its RTS line; the RTS converter may not switch between "
                "its reading and writing speeds ");
}

class PreviousLinkTest : public ::testing::Test, public TransferFixture {
 protected:
  // PortOpen and LinkClosed both false is the state between a closing and the engine's report of
  // it, the one in which an opening has to wait.
  PreviousLinkTest() {
    // The port was just closed; the old worker's Closed report is still on
    // its way to the UI thread.
    options.portName = "ttyUSB0";
    state.PortOpen = false;
    state.LinkClosed = false;
  }
};

TEST_F(PreviousLinkTest, OpeningFirstLetsTheOldWorkerHandOverItsClosedReport) {
  int turns = 0;
  std::vector<std::size_t> opensSeenWhileWaiting;
  // Runs whenever the handler lets pending work through. It notes the number of open calls so far
  // and delivers the Closed report on the third turn.
  window.onProcessPendingWork = [&] {
    opensSeenWhileWaiting.push_back(link.openCalls.size());
    if (++turns == 3) {
      window.appendLog(" Disconnected !");
      state.LinkClosed = true;
    }
  };

  Button_OpenClick(ctx);

  // Three zeros mean that no open call was made while the report was outstanding, and that the
  // waiting ended with the turn that brought it.
  EXPECT_EQ(opensSeenWhileWaiting, (std::vector<std::size_t>{0, 0, 0}));
  ASSERT_EQ(link.openCalls.size(), 1u);
  // Each waiting turn sleeps a little instead of spinning.
  EXPECT_EQ(window.effectsMatching({"pause"}).size(), 2u);
  EXPECT_TRUE(state.PortOpen);
  EXPECT_FALSE(state.LinkClosed);  // it stands for the new connection now
  // The old report's line went with the opening's clearing.
  EXPECT_TRUE(window.log.empty());
}

TEST_F(PreviousLinkTest, AnOldWorkerThatNeverReportsDelaysTheOpeningOnlyBriefly) {
  // The waiting time is added up from the pauses asked for, not taken from a clock, so a slow
  // machine does not change the result.
  long waitedMs = 0;
  window.onPause = [&](int ms) { waitedMs += ms; };

  Button_OpenClick(ctx);

  EXPECT_GE(waitedMs, kPreviousLinkGraceMs);
  // The 100 ms leave room for a last pause that runs past the grace time.
  EXPECT_LT(waitedMs, kPreviousLinkGraceMs + 100);
  EXPECT_EQ(link.openCalls.size(), 1u);
}

TEST(WaitForLinkClosedTest, ReturnsAtOnceWhenTheReportHasBeenHandled) {
  FakeWindow window;
  auto state = std::make_unique<TransferState>();
  state->LinkClosed = true;

  // Even with a grace time of 0 the pending work is let through once, and no pause follows because
  // the report is already in.
  EXPECT_TRUE(WaitForLinkClosed(window, *state, 0));
  EXPECT_EQ(window.effects, std::vector<std::string>{"process"});
}

}  // namespace

}  // namespace telvano
