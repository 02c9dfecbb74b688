#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/transfer_fixture.h"
#include "transfer/reset_transfer.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

TEST(TransferState, InitialValues) {
  TransferFixture f;
  const TransferState& s = f.state;
  EXPECT_FALSE(s.PortOpen);
  EXPECT_TRUE(s.LinkClosed);
  EXPECT_TRUE(s.Settling);
  EXPECT_EQ(s.SettleTicks, 10);
  EXPECT_EQ(s.BlockIdleTicks, 0);
  EXPECT_EQ(s.DataLength, 0);
  EXPECT_EQ(s.DataBuffer.size(), 1509965u);
  EXPECT_EQ(MaxDataLength, 1509949);
  EXPECT_FALSE(s.InBlock || s.TransferDone || s.DumpArmed || s.SendMode || s.TestBusy);
  EXPECT_EQ(s.BaudRate, 0);
}

// With no settings file the options are the window as designed: CTS, neither
// box ticked, no port.
TEST(TransferOptions, InitialValuesAreTheDesignedChoices) {
  const TransferOptions o;
  EXPECT_FALSE(o.multiBlocks);
  EXPECT_EQ(o.converter, ConverterType::CtsHandshake);
  EXPECT_EQ(o.rs232Handshake, ConverterType::CtsHandshake);
  EXPECT_TRUE(o.portName.empty());
}

TEST(Timer, SettleCountdownClearsOnThirdTickAndThenStays) {
  TransferFixture f;
  f.state.Settling = true;
  f.state.SettleTicks = 3;
  Timer1Timer(f.ctx);
  Timer1Timer(f.ctx);
  EXPECT_TRUE(f.state.Settling);
  Timer1Timer(f.ctx);
  EXPECT_FALSE(f.state.Settling);
  EXPECT_EQ(f.state.SettleTicks, 0);
  Timer1Timer(f.ctx);
  EXPECT_FALSE(f.state.Settling);
  EXPECT_EQ(f.state.SettleTicks, 0);
}

TEST(Timer, SettlingWithCountdownAtZeroStaysSet) {
  // After a close Settling stays set until the next open loads the countdown.
  TransferFixture f;
  f.state.Settling = true;
  f.state.SettleTicks = 0;
  for (int i = 0; i < 5; ++i) Timer1Timer(f.ctx);
  EXPECT_TRUE(f.state.Settling);
}

TEST(Timer, IdleCountdownRunsOnlyWhileMultiBlocksIsChecked) {
  TransferFixture f;
  f.state.BlockIdleTicks = 5;
  f.setMultiBlock(false);
  for (int i = 0; i < 10; ++i) Timer1Timer(f.ctx);
  EXPECT_EQ(f.state.BlockIdleTicks, 5);
  f.setMultiBlock(true);
  Timer1Timer(f.ctx);
  EXPECT_EQ(f.state.BlockIdleTicks, 4);
}

TEST(Timer, EmptyMultiBlockDumpEndsWithoutBeep) {
  TransferFixture f;
  f.setMultiBlock(true);
  f.state.BlockIdleTicks = 1;
  f.state.InBlock = true;
  Timer1Timer(f.ctx);
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_EQ(f.window.effects,
            (std::vector<std::string>{"enable Button1", "enable Button2",
                                      "text Button_Open=Close", "process"}));
}

struct ResetCase {
  ResetVariant variant;
  bool clearsLog;
  bool clearsSendMode;
  bool setsTransferDone;
  bool enablesButtonOpen;
  bool clearsIdleCountdown;
};

class ResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetTest, CoreAndVariantEffects) {
  const ResetCase& c = GetParam();
  TransferFixture f;
  TransferState& s = f.state;
  s.InBlock = true;
  s.DataCursor = 40;
  s.DataLength = 40;
  s.Progress = 40;
  s.DumpArmed = true;
  s.SendMode = true;
  s.TransferDone = false;
  s.BlockIdleTicks = 12;
  f.window.texts[Control::Button_Open] = "STOP !";
  f.window.log = {"x"};

  ResetTransfer(f.ctx, c.variant);

  EXPECT_FALSE(s.InBlock);
  EXPECT_EQ(s.DataCursor, 0);
  EXPECT_EQ(s.DataLength, 0);
  EXPECT_EQ(s.Progress, 0);
  EXPECT_FALSE(s.DumpArmed);
  EXPECT_EQ(s.SendMode, !c.clearsSendMode);
  EXPECT_EQ(s.TransferDone, c.setsTransferDone);
  EXPECT_EQ(s.BlockIdleTicks, c.clearsIdleCountdown ? 0 : 12);
  EXPECT_EQ(f.window.texts[Control::Button_Open], "STOP !");
  EXPECT_EQ(f.window.log.empty(), c.clearsLog);

  std::vector<std::string> expected;
  if (c.clearsLog) expected.push_back("clear");
  expected.insert(expected.end(),
                  {"text Edit_Data=", "text Label4=                                                 ",
                   "enable Button_Send", "enable Button1", "enable Button2", "enable Button3",
                   "enable Bt_Load", "enable Bt_Store"});
  if (c.enablesButtonOpen) expected.push_back("enable Button_Open");
  expected.push_back("enable CheckBox2");
  EXPECT_EQ(f.window.effects, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ResetTest,
    ::testing::Values(
        //        variant             log    sendMode done   open   idle
        ResetCase{ResetVariant::Port, false, true, false, true, true},
        // The too-big reset also clears SendMode: an empty buffer has nothing
        // to send, and bytes must not go on being thrown away.
        ResetCase{ResetVariant::TooBig, true, true, false, false, false},
        ResetCase{ResetVariant::Save, false, false, false, false, false},
        // An overload ends the capture: its countdown must not end the next.
        ResetCase{ResetVariant::Overload, true, false, true, false, true}));

TEST(Reset, PortVariantStopsAMultiBlockCountdownFromShowingCloseLater) {
  // A multi-block capture stopped by closing the port within 2 s of its last
  // chunk: the countdown must not end a dump on a closed port afterwards.
  TransferFixture f;
  f.setMultiBlock(true);
  f.state.BlockIdleTicks = 15;
  f.window.texts[Control::Button_Open] = "Open";
  ResetTransfer(f.ctx, ResetVariant::Port);
  for (int i = 0; i < 30; ++i) Timer1Timer(f.ctx);
  EXPECT_EQ(f.window.texts[Control::Button_Open], "Open");
  EXPECT_FALSE(f.state.TransferDone);
}

}  // namespace

}  // namespace telvano
