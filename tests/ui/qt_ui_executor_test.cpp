// The hand-over of the engine's reports from its worker thread to the UI
// thread.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "qt_test_app.h"
#include "ui/qt_ui_executor.h"
#include "ui/user_dialogs.h"

namespace telvano {

namespace {

class ExecutorTest : public ::testing::Test {
 protected:
  ExecutorTest() { TestApp(); }
  QtUiExecutor executor;
  const std::thread::id uiThread = std::this_thread::get_id();
};

TEST_F(ExecutorTest, WorkerReportsRunOnTheUiThreadInOrderAndTheWorkerWaitsForEach) {
  // Written by the tasks on the UI thread and by the worker between its
  // reports; each runOnUi hands over, so the log needs no lock of its own.
  std::vector<std::string> log;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      executor.runOnUi([&, i] {
        log.push_back("task " + std::to_string(i) +
                      (std::this_thread::get_id() == uiThread ? " on ui" : " elsewhere"));
      });
      log.push_back("worker after " + std::to_string(i));
    }
    finished = true;
  });

  EXPECT_TRUE(ServeUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(log, (std::vector<std::string>{"task 0 on ui", "worker after 0", "task 1 on ui",
                                           "worker after 1", "task 2 on ui", "worker after 2"}));
}

TEST_F(ExecutorTest, ReportsRunWhileAModalMessageBoxIsOpen) {
  std::atomic<bool> ranUnderBox{false};
  std::thread worker;
  // Once the box is up, a worker reports; when its task has run the box is
  // dismissed.
  QTimer::singleShot(0, [&] {
    worker = std::thread([&] {
      executor.runOnUi([&] { ranUnderBox = QApplication::activeModalWidget() != nullptr; });
    });
  });
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!ranUnderBox) return;
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  closer.start(5);
  QTimer::singleShot(10000, [] {  // only if the report never comes
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });

  QtUserDialogs().showError(nullptr, QStringLiteral("held open"));

  worker.join();
  EXPECT_TRUE(ranUnderBox);
}

TEST_F(ExecutorTest, ProcessingPendingWorkRunsReportsQueuedMeanwhile) {
  std::atomic<bool> queued{false};
  bool ran = false;
  std::thread worker([&] {
    queued = true;
    executor.runOnUi([&] { ran = true; });
  });
  while (!queued) std::this_thread::yield();
  for (int turn = 0; turn < 2000 && !ran; ++turn) {
    executor.runPending();  // without the event loop
    QTest::qSleep(1);
  }
  worker.join();
  EXPECT_TRUE(ran);
}

TEST_F(ExecutorTest, ClosingReleasesAWaitingWorkerAndRefusesLaterReports) {
  std::atomic<int> ran{0};
  std::atomic<bool> released{false};
  std::thread worker([&] {
    executor.runOnUi([&] { ++ran; });
    released = true;
  });
  // Give the worker time to queue its report; the UI thread does not serve it.
  QTest::qSleep(50);
  executor.close();
  worker.join();
  EXPECT_TRUE(released);

  std::thread late([&] { executor.runOnUi([&] { ++ran; }); });
  late.join();  // returns without the UI thread's help
  QCoreApplication::processEvents();
  executor.runPending();
  EXPECT_EQ(ran, 0);
}

TEST_F(ExecutorTest, ATaskThatThrowsStillReleasesItsWorker) {
  std::atomic<bool> released{false};
  std::thread worker([&] {
    executor.runOnUi([] { throw std::runtime_error("handler failed"); });
    released = true;
  });
  bool thrown = false;
  for (int turn = 0; turn < 2000 && !released; ++turn) {
    try {
      executor.runPending();
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    QTest::qSleep(1);
  }
  worker.join();
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(released);
}

TEST_F(ExecutorTest, OnTheUiThreadItselfTheTaskRunsAtOnce) {
  bool ran = false;
  executor.runOnUi([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(ExecutorTest, DroppingReleasesAWaitingWorkerUnrunAndKeepsPostedTasks) {
  std::atomic<bool> queued{false}, released{false}, dataRan{false};
  bool closedRan = false;
  std::thread worker([&] {
    queued = true;
    executor.runOnUi([&] { dataRan = true; });  // waits: the UI thread is busy below
    released = true;
    executor.postToUi([&] { closedRan = true; });
  });
  // The UI thread does not serve its events, as while it waits in a close.
  while (!queued) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(released.load());
  executor.setDropping(true);
  worker.join();  // released without the UI thread running anything
  EXPECT_TRUE(released.load());
  EXPECT_FALSE(dataRan.load());

  // While dropping, new hand-overs return at once; posted tasks still run.
  executor.runOnUi([&] { dataRan = true; });
  EXPECT_FALSE(dataRan.load()) << "called on the UI thread: runs inline only when not dropping";
  EXPECT_TRUE(ServeUntil([&] { return closedRan; }));

  executor.setDropping(false);
  std::thread next([&] { executor.runOnUi([&] { dataRan = true; }); });
  EXPECT_TRUE(ServeUntil([&] { return dataRan.load(); }));
  next.join();
}

// A dump's chunks are posted several hundred a second. After the UI thread has
// run one, the next ones wait for its pull instead of waking it each; the
// first after a quiet spell, and a worker waiting in runOnUi, wake it at once.
TEST(ExecutorPullTest, PostedTasksBehindARunOneWaitForThePullButAWaitingWorkerWakesIt) {
  TestApp();
  // A pull that never comes within the test: whatever runs was woken.
  QtUiExecutor executor(600'000);
  std::vector<std::string> log;  // UI thread only
  auto post = [&](const char* name) {
    std::thread([&executor, &log, name] {
      executor.postToUi([&log, name] { log.push_back(name); });
    }).join();
  };

  post("first");
  EXPECT_TRUE(ServeUntil([&] { return log.size() == 1; })) << "the first one wakes the UI thread";

  post("second");
  post("third");
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(log.size(), 1u) << "queued behind a run: they wait for the pull";

  std::atomic<bool> returned{false};
  std::thread worker([&] {
    executor.runOnUi([&] { log.push_back("waited"); });
    returned = true;
  });
  EXPECT_TRUE(ServeUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third", "waited"}));
}

TEST(ExecutorPullTest, ThePullRunsWhatCameMeanwhileAndStopsAfterAQuietInterval) {
  TestApp();
  QtUiExecutor executor(20);
  std::atomic<int> ran{0};
  auto post = [&] {
    std::thread([&] { executor.postToUi([&] { ++ran; }); }).join();
  };
  post();
  ASSERT_TRUE(ServeUntil([&] { return ran.load() == 1; }));
  post();
  post();
  EXPECT_TRUE(ServeUntil([&] { return ran.load() == 3; })) << "the pull takes them";
  // The pull that finds nothing ends the pulling: no timer runs while the
  // port is quiet, and the next task wakes the UI thread again.
  QTest::qWait(100);
  const QTimer* pull = executor.findChild<QTimer*>();
  ASSERT_NE(pull, nullptr);
  EXPECT_FALSE(pull->isActive());
  post();
  EXPECT_TRUE(ServeUntil([&] { return ran.load() == 4; }));
}

}  // namespace

}  // namespace telvano
