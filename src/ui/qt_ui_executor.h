#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "transfer/ui_executor.h"

class QTimer;

namespace telvano {

// Hands the engine's reports from its worker thread to the UI thread.
//
// runOnUi() queues the task under our own mutex, wakes the UI thread with a
// queued call into the Qt event loop and waits on a condition variable until
// the UI thread has run it. The UI thread runs queued tasks whenever its event
// loop turns: the main loop, a modal dialog's loop, or processPendingWork().
//
// Posted tasks come in floods (a dump's received chunks, several hundred a
// second): once the UI thread has run one, it pulls the queue every kPullMs
// while more keep coming, and posted tasks wait for the pull instead of waking
// it each. The first task after a quiet interval still wakes it at once, and a
// worker waiting in runOnUi always does.
//
// The queue and its hand-back go through std::mutex and
// std::condition_variable, not through Qt's event queue, so that the
// ThreadSanitizer sees the synchronisation (Qt's own libraries are not
// instrumented).
class QtUiExecutor final : public QObject, public UiExecutor {
  Q_OBJECT
 public:
  static constexpr int kPullMs = 40;

  // Made on the UI thread; that thread runs the tasks. Tests may give a
  // pull interval of their own.
  explicit QtUiExecutor(int pullMs = kPullMs);
  ~QtUiExecutor() override;

  // Worker side. Called on the UI thread itself it runs the task at once.
  // After close(), or while dropping, it returns without running the task.
  void runOnUi(const std::function<void()>& task) override;
  // Worker side: queued behind the tasks before it; nobody waits for it.
  void postToUi(std::function<void()> task) override;
  // UI side: while on, waiting tasks are released unrun and new ones are
  // refused; posted tasks stay.
  void setDropping(bool on) override;
  // Also true once closed.
  bool isDropping() override;

  // UI side: runs every task queued so far, in order. A task may serve the
  // window again (an error box), which runs tasks queued meanwhile.
  void runPending();

  // UI side: called after each run that handled at least one task, for the
  // window to follow up on what the reports changed.
  void setAfterTasks(std::function<void()> followUp) { afterTasks_ = std::move(followUp); }

  // The window is going away: queued tasks are dropped, their workers
  // released, and later tasks are refused.
  void close();

 private:
  void wake();
  // Posts wake() to the UI thread; with mutex_ held.
  void postWake();
  void startPulling();

 private Q_SLOTS:
  // The pull timer's; a slot so that tests can let a pull fall due at any
  // moment they choose.
  void pull();

 private:

  // A waiting worker's job lives on that worker's stack; a posted one is
  // owned by the queue until it has run.
  struct Job {
    const std::function<void()>* task;
    std::function<void()> posted;
    bool done = false;
  };

  void finish(Job* job);

  const std::thread::id uiThread_;
  mutable std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Job*> queue_;
  std::function<void()> afterTasks_;
  bool closed_ = false;
  bool dropping_ = false;
  bool wakeQueued_ = false;  // a wake() is waiting in Qt's event queue
  bool pulling_ = false;     // posted tasks wait for pull_
  QTimer* pull_;
};

}  // namespace telvano
