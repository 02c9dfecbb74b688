// The queue behind both front ends' hand-over, without Qt and without a
// console: a counter stands for the wake-up, so the test sees exactly when
// the queue asks the UI thread to come. The test's thread is the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "transfer/hand_over_queue.h"

namespace telvano {

namespace {

struct CountingQueue {
  explicit CountingQueue(HandOverQueue::WakeCall when = HandOverQueue::WakeCall::UnderLock)
      : queue([this] { ++wakes; }, when) {}
  std::atomic<int> wakes{0};
  HandOverQueue queue;
};

// Bounded only so that a broken queue fails instead of hanging.
bool Eventually(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(HandOverQueue, PostedAndWaitedForTasksRunInTheOrderGiven) {
  CountingQueue q;
  // Written by the tasks on this thread and by the worker between its
  // hand-overs; each runOnUi hands over, so the log needs no lock of its own.
  std::vector<std::string> log;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    q.queue.postToUi([&] { log.push_back("posted 0"); });
    q.queue.runOnUi([&] { log.push_back("waited 1"); });
    log.push_back("worker after 1");
    q.queue.postToUi([&] { log.push_back("posted 2"); });
    q.queue.postToUi([&] { log.push_back("posted 3"); });
    q.queue.runOnUi([&] { log.push_back("waited 4"); });
    finished = true;
  });
  EXPECT_TRUE(Eventually([&] {
    q.queue.runPending();
    return finished.load();
  }));
  worker.join();
  EXPECT_EQ(log, (std::vector<std::string>{"posted 0", "waited 1", "worker after 1", "posted 2",
                                           "posted 3", "waited 4"}));
}

// Each case starts from a queue that is pulling (its last run took a posted
// task), queues what the case says, runs once, and then posts one more task:
// that one asks for a wake-up exactly when the run ended the pulling. The
// rule holds whenever the wake-up is made.
TEST(HandOverQueue, OnlyARunThatTookAPostedTaskGoesOnPulling) {
  struct Case {
    const char* what;
    int posted;
    bool waiting;  // a worker waits in runOnUi too
    bool pullingAfter;
  };
  const Case cases[] = {
      {"posted tasks", 2, false, true},
      {"nothing: the pull that finds nothing ends pulling", 0, false, false},
      {"a waiting worker's task alone", 0, true, false},
      {"a posted task and a waiting worker's", 1, true, true},
  };
  for (const auto when : {HandOverQueue::WakeCall::UnderLock, HandOverQueue::WakeCall::AfterUnlock}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (when == HandOverQueue::WakeCall::UnderLock ? ", under the lock" : ", after it"));
      CountingQueue q(when);
      q.queue.postToUi([] {});
      q.queue.postToUi([] {});
      EXPECT_EQ(q.wakes.load(), 1) << "one wake-up serves the whole queue";
      ASSERT_EQ(q.queue.runPending(), 2);
      ASSERT_TRUE(q.queue.pulling());

      for (int i = 0; i < c.posted; ++i) q.queue.postToUi([] {});
      EXPECT_EQ(q.wakes.load(), 1) << "while pulling, posted tasks wait for the pull";
      std::thread worker;
      if (c.waiting) {
        worker = std::thread([&q] { q.queue.runOnUi([] {}); });
        EXPECT_TRUE(Eventually([&] { return q.wakes == 2; })) << "a waiting worker wakes it always";
      }
      EXPECT_EQ(q.queue.runPending(), c.posted + (c.waiting ? 1 : 0));
      if (worker.joinable()) worker.join();
      EXPECT_EQ(q.queue.pulling(), c.pullingAfter);

      const int wakesBefore = q.wakes;
      q.queue.postToUi([] {});
      EXPECT_EQ(q.wakes.load() - wakesBefore, c.pullingAfter ? 0 : 1);
    }
  }
}

TEST(HandOverQueue, DroppingReleasesAWaitingWorkerUnrunRefusesNewOnesAndKeepsPostedTasks) {
  CountingQueue q;
  bool waitedRan = false;
  std::thread worker([&] { q.queue.runOnUi([&] { waitedRan = true; }); });
  ASSERT_TRUE(Eventually([&] { return q.wakes == 1; }));
  bool postedRan = false;
  q.queue.postToUi([&] { postedRan = true; });

  q.queue.setDropping(true);
  worker.join();  // released without this thread running anything
  EXPECT_FALSE(waitedRan);
  EXPECT_TRUE(q.queue.isDropping());

  std::thread late([&] { q.queue.runOnUi([&] { waitedRan = true; }); });
  late.join();  // returns at once, queues nothing
  EXPECT_EQ(q.queue.runPending(), 1) << "only the posted task";
  EXPECT_TRUE(postedRan);
  EXPECT_FALSE(waitedRan);
}

TEST(HandOverQueue, ClosingDropsQueuedTasksReleasesWaitersAndRefusesLaterOnes) {
  CountingQueue q;
  int ran = 0;
  std::thread worker([&] { q.queue.runOnUi([&] { ++ran; }); });
  ASSERT_TRUE(Eventually([&] { return q.wakes == 1; }));  // queued and waiting
  auto captured = std::make_shared<int>(0);
  q.queue.postToUi([&ran, captured] { ++ran; });
  q.queue.postToUi([&ran, captured] { ++ran; });

  q.queue.close();
  worker.join();
  EXPECT_EQ(captured.use_count(), 1) << "the queued tasks are gone, not kept for later";
  EXPECT_TRUE(q.queue.isDropping());
  EXPECT_FALSE(q.queue.pulling());

  const int wakesBefore = q.wakes;
  q.queue.postToUi([&ran] { ++ran; });
  EXPECT_EQ(q.wakes.load(), wakesBefore) << "a refused task wakes nobody";
  EXPECT_EQ(q.queue.runPending(), 0);
  EXPECT_EQ(ran, 0);
}

TEST(HandOverQueue, TheTasksBehindOneThatThrowsAskForAWakeUpOfTheirOwn) {
  CountingQueue q;
  int followUps = 0;
  q.queue.setAfterTasks([&] { ++followUps; });
  bool secondRan = false;
  q.queue.postToUi([] { throw std::runtime_error("handler failed"); });
  q.queue.postToUi([&] { secondRan = true; });
  ASSERT_EQ(q.wakes.load(), 1);

  EXPECT_THROW(q.queue.runPending(), std::runtime_error);
  EXPECT_FALSE(secondRan);
  EXPECT_EQ(followUps, 1) << "the thrown run still gets its follow-up";
  EXPECT_EQ(q.wakes.load(), 2) << "the task left behind must not wait for a wake-up already spent";

  EXPECT_EQ(q.queue.runPending(), 1);
  EXPECT_TRUE(secondRan);
  EXPECT_EQ(followUps, 2);
}

}  // namespace

}  // namespace telvano
