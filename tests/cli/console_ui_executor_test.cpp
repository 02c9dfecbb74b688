// The command line's hand-over: tasks run in order on the main thread, and a
// stream of posted chunks costs a wake-up per pull, not one per chunk, while
// a worker waiting for its task always wakes the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cli/console_ui_executor.h"
#include "cli/wake_signal.h"

namespace telvano {

namespace {

bool Readable(std::intptr_t wake) { return WaitForWake(wake, -1, 0); }

TEST(ConsoleUiExecutor, PostedChunksWakeTheLoopOnlyUntilItPulls) {
  ConsoleUiExecutor executor;
  std::vector<int> ran;

  // A quiet loop is woken by the first chunk.
  executor.postToUi([&] { ran.push_back(1); });
  EXPECT_TRUE(Readable(executor.wakeFd()));
  EXPECT_EQ(executor.runPending(), 1);
  EXPECT_FALSE(Readable(executor.wakeFd()));
  EXPECT_TRUE(executor.pulling());

  // While it pulls, chunks wait for the loop's next pull.
  executor.postToUi([&] { ran.push_back(2); });
  executor.postToUi([&] { ran.push_back(3); });
  EXPECT_FALSE(Readable(executor.wakeFd()));
  EXPECT_EQ(executor.runPending(), 2);
  EXPECT_TRUE(executor.pulling());

  // A pull that finds nothing ends the pulling: the next chunk wakes again.
  EXPECT_EQ(executor.runPending(), 0);
  EXPECT_FALSE(executor.pulling());
  executor.postToUi([&] { ran.push_back(4); });
  EXPECT_TRUE(Readable(executor.wakeFd()));
  EXPECT_EQ(executor.runPending(), 1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ConsoleUiExecutor, AWaitingWorkerWakesTheLoopEvenWhileItPulls) {
  ConsoleUiExecutor executor;
  executor.postToUi([] {});
  ASSERT_EQ(executor.runPending(), 1);
  ASSERT_TRUE(executor.pulling());

  std::atomic<bool> ranOnMain{false};
  const auto mainThread = std::this_thread::get_id();
  std::thread worker([&] {
    executor.runOnUi([&] { ranOnMain = std::this_thread::get_id() == mainThread; });
  });
  // Generous: the worker only has to start. A lost wake-up fails here.
  ASSERT_TRUE(WaitForWake(executor.wakeFd(), -1, 5000));
  while (executor.runPending() == 0) std::this_thread::yield();
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_FALSE(executor.pulling()) << "a waiting worker's task alone starts no pulling";
}

TEST(ConsoleUiExecutor, ClosingReleasesAWaitingWorkerAndTakesNoMoreTasks) {
  ConsoleUiExecutor executor;
  std::atomic<bool> ran{false};
  std::thread worker([&] { executor.runOnUi([&] { ran = true; }); });
  ASSERT_TRUE(WaitForWake(executor.wakeFd(), -1, 5000));
  executor.close();
  worker.join();
  executor.postToUi([&] { ran = true; });
  EXPECT_EQ(executor.runPending(), 0);
  EXPECT_FALSE(ran);
}

}  // namespace

}  // namespace telvano
