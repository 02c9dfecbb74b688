// The hand-over between the worker and the UI thread under random
// interleavings: a worker posting chunks and waiting in runOnUi, a UI thread
// busy for random spans, pulls falling due at any moment, dropping turned on
// and off, and now and then the window going away. Whatever the order, every
// task the worker hands over runs once, in the order given, and a posted task
// never waits for more than the UI thread being free to take it; only a close
// drops tasks. The pull is let fall due at random moments too, besides its
// timer, since the window between a wake-up and a due pull is narrow.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qt_test_app.h"
#include "ui/qt_ui_executor.h"

namespace telvano {

namespace {

struct Issued {
  int seq;
  bool posted;
};

struct RoundPlan {
  int pullMs;
  int steps;
  bool closes;      // the window goes away at closeAtStep
  int closeAtStep;  // counted in the UI thread's turns
  bool drops;       // dropping is turned on and off meanwhile
};

unsigned BaseSeed() {
  const char* text = std::getenv("EXECUTOR_SEED");
  return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261217u;
}

int Rounds() {
  const char* text = std::getenv("EXECUTOR_ROUNDS");
  return text ? std::atoi(text) : 150;
}

// One round: returns a description of the first broken rule, or "".
std::string RunRound(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RoundPlan plan;
  plan.pullMs = pick(2, 8);
  plan.steps = pick(2, 10);
  plan.closes = pick(0, 4) == 0;
  plan.closeAtStep = pick(0, 30);
  plan.drops = pick(0, 2) == 0;

  QtUiExecutor executor(plan.pullMs);
  std::vector<int> ran;  // UI thread only: the tasks run there
  std::vector<Issued> issued;  // worker only until it is joined
  std::atomic<bool> workerDone{false};

  // The worker's own random choices come from a seed of their own, so that
  // both threads' plans are fixed by the round's seed.
  const unsigned workerSeed = static_cast<unsigned>(rng());
  std::thread worker([&, workerSeed] {
    std::mt19937 wrng(workerSeed);
    auto wpick = [&wrng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(wrng); };
    int seq = 0;
    for (int step = 0; step < plan.steps; ++step) {
      const int what = wpick(0, 9);
      if (what < 6) {
        // A burst of posted chunks.
        for (int n = wpick(1, 4); n > 0; --n) {
          const int s = seq++;
          issued.push_back({s, true});
          executor.postToUi([&ran, s] { ran.push_back(s); });
        }
      } else {
        // A SendDone: the worker waits until the UI thread has run it.
        const int s = seq++;
        issued.push_back({s, false});
        executor.runOnUi([&ran, s] { ran.push_back(s); });
      }
      // Around the pull interval, so that pulls fall due before, between and
      // after the hand-overs.
      std::this_thread::sleep_for(std::chrono::microseconds(wpick(0, plan.pullMs * 1500)));
    }
    // The end of a write as the line goes: a received chunk, a SendDone
    // about when the pull falls due, and then only posted work (the
    // connection's last report, Closed, is posted).
    const int chunk = seq++;
    issued.push_back({chunk, true});
    executor.postToUi([&ran, chunk] { ran.push_back(chunk); });
    std::this_thread::sleep_for(std::chrono::microseconds(wpick(plan.pullMs * 700, plan.pullMs * 1300)));
    const int done = seq++;
    issued.push_back({done, false});
    executor.runOnUi([&ran, done] { ran.push_back(done); });
    std::this_thread::sleep_for(std::chrono::microseconds(wpick(0, plan.pullMs * 1000)));
    const int s = seq++;
    issued.push_back({s, true});
    executor.postToUi([&ran, s] { ran.push_back(s); });
    workerDone = true;
  });

  bool closed = false;
  bool droppingEver = false;
  std::size_t ranAtClose = 0;
  for (int turn = 0; !workerDone.load(); ++turn) {
    if (plan.closes && !closed && turn == plan.closeAtStep) {
      executor.close();
      closed = true;
      ranAtClose = ran.size();
    }
    switch (pick(0, 6)) {
      case 0:
      case 1:
        // Busy: painting, a file being written.
        std::this_thread::sleep_for(std::chrono::microseconds(pick(0, plan.pullMs * 2000)));
        break;
      case 2:
        // A command serving the window (processPendingWork).
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        executor.runPending();
        break;
      case 4: {
        // The pull falls due now, wherever the worker is: as when its timer
        // fires (a single shot, so no longer active then).
        QTimer* timer = executor.findChild<QTimer*>();
        if (timer != nullptr && timer->isActive()) {
          timer->stop();
          QMetaObject::invokeMethod(&executor, "pull", Qt::DirectConnection);
        }
        break;
      }
      case 3:
        if (plan.drops && !closed) {
          // A close of the port: waiting workers are released unrun.
          executor.setDropping(true);
          droppingEver = true;
          std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 3000)));
          executor.setDropping(false);
          break;
        }
        [[fallthrough]];
      default:
        // The event loop, free.
        QCoreApplication::processEvents(QEventLoop::AllEvents, pick(1, 10));
        break;
    }
  }
  worker.join();

  // Now the UI thread is free: only its event loop runs, nobody calls
  // runPending, no worker waits. What is queued must be taken by the pull or
  // the wake-up, within a pull interval or so; two seconds only bound a
  // failing run.
  std::size_t postedCount = 0;
  for (const Issued& i : issued) postedCount += i.posted ? 1 : 0;
  auto allPostedRan = [&] {
    std::size_t n = 0;
    for (int s : ran) n += issued[static_cast<std::size_t>(s)].posted ? 1 : 0;
    return n == postedCount;
  };
  QElapsedTimer clock;
  clock.start();
  while (!(closed ? false : allPostedRan()) && clock.elapsed() < (closed ? 200 : 2000)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  const std::string where = "seed " + std::to_string(seed) + " (pull " +
                            std::to_string(plan.pullMs) + " ms): ";
  for (std::size_t k = 1; k < ran.size(); ++k) {
    if (ran[k] <= ran[k - 1]) {
      return where + "task " + std::to_string(ran[k]) + " ran after task " +
             std::to_string(ran[k - 1]) + " (out of order or twice)";
    }
  }
  if (closed) {
    if (ran.size() != ranAtClose) return where + "a task ran after the close";
    return "";
  }
  for (const Issued& i : issued) {
    bool found = false;
    for (int s : ran) found = found || s == i.seq;
    if (found) continue;
    if (i.posted) return where + "posted task " + std::to_string(i.seq) + " never ran";
    if (!droppingEver) return where + "waited-for task " + std::to_string(i.seq) + " never ran";
  }
  return "";
}

TEST(ExecutorInterleavingTest, EveryHandedOverTaskRunsOnceInOrderAndPostedOnesNeverStrand) {
  TestApp();
  const unsigned base = BaseSeed();
  const int rounds = Rounds();
  int failed = 0;
  // Rounds are cut off after a while, so that the slower sanitizer builds
  // stay within the test's time limit; they then run fewer rounds.
  QElapsedTimer spent;
  spent.start();
  for (int r = 0; r < rounds && spent.elapsed() < 10'000; ++r) {
    const unsigned seed = base + static_cast<unsigned>(r) * 7919u;
    const std::string broken = RunRound(seed);
    if (!broken.empty()) {
      ADD_FAILURE() << broken << " (rerun alone: EXECUTOR_SEED=" << seed << " EXECUTOR_ROUNDS=1)";
      if (++failed == 5) break;
    }
  }
}

}  // namespace

}  // namespace telvano
