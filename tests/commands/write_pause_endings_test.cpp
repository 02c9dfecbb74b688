// Everything that ends a write while it pauses between two blocks: the
// window's timer task is cancelled and nothing more is sent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "commands/exit_sequence.h"
#include "commands/port_opening.h"
#include "support/write_fixture.h"
#include "transfer/memory_write.h"

namespace telvano {

namespace {

struct Ending {
  const char* name;
  std::function<void(WriteFixture&)> run;
  bool portStaysOpen;  // as far as the state knows (Exit closes the window next)
};

class WritePauseEndingTest : public ::testing::TestWithParam<Ending> {};

TEST_P(WritePauseEndingTest, CancelsThePauseAndSendsNothingMore) {
  const Ending& ending = GetParam();
  WriteFixture f;
  f.setMultiBlock(true);
  f.options.pauseAfterBlockMs = 60;
  f.load(Concat(Block(20), Block(20)));
  Bt_StoreClick(f.ctx, f.window);
  f.sendDone();
  ASSERT_TRUE(f.window.waitingTask) << "the pause after the first block";
  ASSERT_EQ(f.link.blocks.size(), 1u);

  // The timer may come due whenever the window is served; the engine's
  // Closed report comes once the port has been closed.
  f.window.onProcessPendingWork = [&f] {
    f.window.runWaitingTask();
    if (f.link.closeCalls > 0) f.state.LinkClosed = true;
  };
  const std::size_t mark = f.window.effects.size();
  ending.run(f);

  const auto after = f.window.effectsSince(mark);
  EXPECT_NE(std::find(after.begin(), after.end(), "run-after cancel"), after.end());
  EXPECT_FALSE(f.window.waitingTask);
  EXPECT_FALSE(f.state.Write.waiting);
  f.window.processPendingWork();
  EXPECT_EQ(f.link.blocks.size(), 1u) << "nothing sent after the ending";
  EXPECT_EQ(f.state.PortOpen, ending.portStaysOpen);
  if (!ending.portStaysOpen) {
    EXPECT_FALSE(f.state.Write.running);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, WritePauseEndingTest,
    ::testing::Values(
        Ending{"Close", [](WriteFixture& f) { Button_OpenClick(f.ctx); }, false},
        Ending{"LinkLost", [](WriteFixture& f) { OnLinkClosed(f.ctx, /*userClosed=*/false); },
               false},
        Ending{"Exit",
               [](WriteFixture& f) {
                 bool closed = false;
                 EXPECT_TRUE(Button4Click(f.ctx, [] {}, [&closed] { closed = true; }));
                 EXPECT_TRUE(closed);
               },
               true},
        Ending{"CloseBox",
               [](WriteFixture& f) { EXPECT_TRUE(StopLinkBeforeClose(f.ctx, 1000)); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WritePauseEnding, ATaskThatStillComesAfterThePortWentSendsNothing) {
  WriteFixture f;
  f.setMultiBlock(true);
  f.options.pauseAfterBlockMs = 60;
  f.load(Concat(Block(20), Block(20)));
  Bt_StoreClick(f.ctx, f.window);
  f.sendDone();
  f.state.PortOpen = false;  // gone, its handling not yet run
  ASSERT_TRUE(f.window.runWaitingTask());
  EXPECT_EQ(f.link.blocks.size(), 1u);
  EXPECT_EQ(f.window.log.back(), " The port was closed meanwhile: the rest was not written. ");
  EXPECT_FALSE(f.state.Write.running);
  EXPECT_EQ(f.window.commandControlsEnabled(), std::vector<bool>(7, true));
  EXPECT_EQ(f.window.progress, (FakeWindow::Progress{0, 0}));
}

}  // namespace

}  // namespace telvano
