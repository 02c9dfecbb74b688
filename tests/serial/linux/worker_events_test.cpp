/*
 * Checks the order in which a wait hands out pending events, how long each stays pending, and when
 * the wake channel is written. Several tests signal or mark events and then poll with a zero
 * timeout, where kPortActivity means that nothing was pending. Done events hide lower ones until
 * they are reset, while requests go with the wait that returns them. Later tests block on a second
 * thread's signal and on a pipe.
 */
#include "serial/worker_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace telvano {

using namespace std::chrono_literals;

namespace {

using W = WorkerEvents;

int WaitNow(W& events, const W::PortWatch& port = {}) {
  W::PortReady ready;
  return events.wait(port, 0, ready);
}

TEST(WorkerEvents, LowestSignalledFirstStopAheadOfEverything) {
  W events;
  ASSERT_TRUE(events.exist());
  // Signalled in the reverse of the expected order, so plain first-in, first-out delivery would
  // fail here.
  for (int i : {W::StatusRequest, W::WriteRequest, W::WriteDone, W::ReadDone, W::Stop}) {
    events.signal(i);
  }
  EXPECT_EQ(WaitNow(events), W::Stop);
  // A completion stays signalled until the worker has taken its result.
  EXPECT_EQ(WaitNow(events), W::ReadDone);
  EXPECT_EQ(WaitNow(events), W::ReadDone);
  events.reset(W::ReadDone);
  EXPECT_EQ(WaitNow(events), W::WriteDone);
  events.reset(W::WriteDone);
  // Requests are cleared by the wait that returns them.
  EXPECT_EQ(WaitNow(events), W::WriteRequest);
  EXPECT_EQ(WaitNow(events), W::StatusRequest);
  EXPECT_EQ(WaitNow(events), W::kPortActivity);
}

TEST(WorkerEvents, TheWorkersOwnMarksKeepThePriorityButLeaveTheChannelQuiet) {
  W events;
  for (int i : {W::ReadRequest, W::ReadDone}) events.mark(i);
  events.signal(W::Stop);
  EXPECT_EQ(WaitNow(events), W::Stop);
  EXPECT_EQ(WaitNow(events), W::ReadDone);
  events.reset(W::ReadDone);
  EXPECT_EQ(WaitNow(events), W::ReadRequest);
  EXPECT_EQ(WaitNow(events), W::kPortActivity);

}

int g_channel = -1;
// Keeps the descriptor handed to the constructor, so that the test can read the channel itself.
int KeptEventFd() { return g_channel = W::CreateEventFd(); }

// The read takes the count with it, so a second call gives false until the next write. The
// descriptor must be non-blocking, or an empty channel would hang the test.
bool ChannelHasWakeUp() {
  uint64_t count = 0;
  return ::read(g_channel, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

TEST(WorkerEvents, OnlySignalsFromOtherThreadsWriteToTheWakeChannel) {
  W events(&KeptEventFd);
  ASSERT_TRUE(events.exist());
  events.mark(W::ReadRequest);
  EXPECT_FALSE(ChannelHasWakeUp()) << "the worker's own mark costs no system call";
  EXPECT_EQ(WaitNow(events), W::ReadRequest);
  events.signal(W::WriteRequest);
  EXPECT_TRUE(ChannelHasWakeUp());
  // The wake-up was already read above, yet the event still arrives: it is held apart from the
  // channel.
  EXPECT_EQ(WaitNow(events), W::WriteRequest);
}

TEST(WorkerEvents, ResetAllDiscardsLeftovers) {
  W events;
  events.signal(W::Stop);
  events.signal(W::WriteDone);
  events.reset_all();
  EXPECT_EQ(WaitNow(events), W::kPortActivity);
}

TEST(WorkerEvents, SignalFromAnotherThreadEndsAnEndlessWait) {
  W events;
  std::thread other([&] {
    // Lets the main thread fall asleep in the wait first, so that the signal has to wake it.
    std::this_thread::sleep_for(50ms);
    events.signal(W::ReadRequest);
  });
  W::PortReady ready;
  int got = W::kPortActivity;
  // The first wait may return for the signal's wake-up before the flag is
  // taken; the next one returns the event.
  for (int i = 0; i < 3 && got == W::kPortActivity; ++i) got = events.wait({}, -1, ready);
  other.join();
  EXPECT_EQ(got, W::ReadRequest);
}

TEST(WorkerEvents, ReportsThePortReadyAndHungUp) {
  W events;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  W::PortReady ready;
  EXPECT_EQ(events.wait({fds[0], true, false}, 1000, ready), W::kPortActivity);
  EXPECT_TRUE(ready.readable);
  EXPECT_FALSE(ready.hung_up);

  char c;
  // Empties the pipe before its only write end closes, leaving just the hang-up to report.
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[1]);
  // Noticed even when nothing is asked of the port.
  EXPECT_EQ(events.wait({fds[0], false, false}, 1000, ready), W::kPortActivity);
  EXPECT_TRUE(ready.hung_up);
  close(fds[0]);
}

TEST(WorkerEvents, WithoutAWakeChannelTheEventsAreMissing) {
  W events([] { return -1; });
  EXPECT_FALSE(events.exist());
  W::PortReady ready;
  EXPECT_EQ(events.wait({}, 0, ready), W::kWaitFailed);
}

}  // namespace

}  // namespace telvano
