// "Exit" and the other ways of closing the main window, on a window without a
// display and a recording engine.
#include <gtest/gtest.h>

#include "support/transfer_fixture.h"
#include "commands/exit_sequence.h"

namespace telvano {

namespace {

class ExitTest : public ::testing::Test, public TransferFixture {
 protected:
  // Records the settings write and the window's closing among the effects,
  // so their order against the rest shows.
  std::function<void()> writeSettings = [this] { window.effects.push_back("settings"); };
  std::function<void()> closeWindow = [this] { window.effects.push_back("close-window"); };

  // The engine's Closed report reaches the window on the n-th turn of
  // pending work, as it would from the worker thread.
  void reportClosedOnTurn(int n) {
    window.onProcessPendingWork = [this, n, turn = 0]() mutable {
      if (++turn == n) {
        window.appendLog(" Disconnected !");
        state.LinkClosed = true;
      }
    };
  }
};

TEST_F(ExitTest, WithThePortClosedStoresTheSettingsAndClosesAtOnce) {
  Button4Click(ctx, writeSettings, closeWindow);

  EXPECT_EQ(window.effects, (std::vector<std::string>{"settings", "close-window"}));
  EXPECT_EQ(link.closeCalls, 0);
}

TEST_F(ExitTest, WithThePortOpenWaitsForTheClosedReportThenPausesAndCloses) {
  openPort();
  reportClosedOnTurn(4);

  Button4Click(ctx, writeSettings, closeWindow);

  EXPECT_EQ(link.closeCalls, 1);
  const auto steps = window.effectsMatching({"settings", "process", "pause", "log:", "close"});
  EXPECT_EQ(steps, (std::vector<std::string>{"settings", "process", "pause 5", "process",
                                             "pause 5", "process", "pause 5", "process",
                                             "log:  Disconnected !", "pause 100",
                                             "close-window"}));
  // The port stays "open" in the record; the window is going anyway.
  EXPECT_TRUE(state.PortOpen);
}

TEST_F(ExitTest, WaitsForTheClosedReportHoweverLongItTakes) {
  openPort();
  reportClosedOnTurn(2000);  // ten seconds of turns

  Button4Click(ctx, writeSettings, closeWindow);

  EXPECT_TRUE(state.LinkClosed);
  EXPECT_EQ(window.effects.back(), "close-window");
}

TEST_F(ExitTest, AfterTheWorkerEndedByItselfThereIsNothingToWaitFor) {
  openPort();
  state.LinkClosed = true;

  Button4Click(ctx, writeSettings, closeWindow);

  EXPECT_EQ(window.effectsMatching({"process", "pause"}),
            (std::vector<std::string>{"process", "pause 100"}));
  EXPECT_EQ(window.effects.back(), "close-window");
}

struct CloseBoxCase {
  const char* what;
  bool portOpen;
  bool linkClosed;
  int reportOnTurn;  // 0: never
  int expectedCloseCalls;
  bool expectedResult;
};

class CloseBoxTest : public ::testing::TestWithParam<CloseBoxCase>, public TransferFixture {};

TEST_P(CloseBoxTest, StopsTheEngineAndWaitsForItsReport) {
  const CloseBoxCase& c = GetParam();
  state.PortOpen = c.portOpen;
  state.LinkClosed = c.linkClosed;
  int turns = 0;
  window.onProcessPendingWork = [&] {
    if (++turns == c.reportOnTurn) state.LinkClosed = true;
  };

  EXPECT_EQ(StopLinkBeforeClose(ctx, 1000), c.expectedResult);

  EXPECT_EQ(link.closeCalls, c.expectedCloseCalls);
  if (c.reportOnTurn > 0) {
    EXPECT_EQ(turns, c.reportOnTurn);
  }
  // Giving up takes the limit's worth of turns, no more.
  if (!c.expectedResult) {
    EXPECT_EQ(window.effectsMatching({"pause"}).size(), 1000u / 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseBoxTest,
    ::testing::Values(
        CloseBoxCase{"port_open", true, false, 3, 1, true},
        // Closed by the user a moment ago; only the report is outstanding.
        CloseBoxCase{"report_on_its_way", false, false, 2, 0, true},
        CloseBoxCase{"worker_ended_by_itself", true, true, 0, 0, true},
        CloseBoxCase{"nothing_running", false, true, 0, 0, true},
        CloseBoxCase{"report_never_comes", true, false, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace

}  // namespace telvano
