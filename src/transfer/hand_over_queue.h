#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "transfer/ui_executor.h"

namespace telvano {

// The one queue behind every front end's UiExecutor: the worker's reports
// wait here, in order, until the UI thread runs them. A front end adds only
// the way its UI thread is woken (a queued call into Qt's event loop, the
// console loop's wake signal) and, when pulling(), a pull within kPullMs.
//
// Posted tasks come in floods (a dump's received chunks, several hundred a
// second): once the UI thread has run one, it pulls the queue every kPullMs
// while more keep coming, and posted tasks wait for the pull instead of waking
// it each. Every run is a pull: it ends the pulling, and only a run that took
// a posted task starts it again, so a quiet interval lets the first task after
// it wake the UI thread at once. A worker waiting in runOnUi always wakes it.
//
// The queue and its hand-back go through std::mutex and
// std::condition_variable, so that the ThreadSanitizer sees the
// synchronisation, whatever carries the wake-up.
class HandOverQueue final : public UiExecutor {
 public:
  static constexpr int kPullMs = 40;

  // When `wake` is called. UnderLock: whatever it hands to the UI thread is
  // ordered by the queue's lock too, for a wake-up whose own synchronisation
  // the ThreadSanitizer cannot follow. AfterUnlock: the woken thread does not
  // block on the lock at once, for a wake-up that is a plain system call.
  enum class WakeCall { UnderLock, AfterUnlock };

  // Made on the UI thread. `wake` asks the UI thread to come for the queue
  // (to call runPending() soon); `wakeTaken`, if given, clears that request
  // at the start of each run, with the lock held. Neither may call back into
  // the queue.
  HandOverQueue(std::function<void()> wake, WakeCall when,
                std::function<void()> wakeTaken = nullptr);
  ~HandOverQueue() override;
  HandOverQueue(const HandOverQueue&) = delete;
  HandOverQueue& operator=(const HandOverQueue&) = delete;

  // Worker side. Called on the UI thread itself it runs the task at once.
  // After close(), or while dropping, it returns without running the task.
  void runOnUi(const std::function<void()>& task) override;
  // Worker side: queued behind the tasks before it; nobody waits for it.
  void postToUi(std::function<void()> task) override;
  // UI side: while on, waiting tasks are released unrun and new ones are
  // refused; posted tasks stay (they ask isDropping() themselves, and Closed
  // must never be lost).
  void setDropping(bool on) override;
  // Also true once closed.
  bool isDropping() override;

  // UI side: runs every task queued so far, those queued meanwhile included,
  // in order, and returns how many ran. A task may serve the front end again
  // (an error box), which runs tasks queued meanwhile. A task that throws
  // still releases its worker; the exception ends the run, and the tasks
  // behind it ask for a wake-up of their own.
  int runPending();
  // UI side: called after each run that handled at least one task, also one
  // that a throwing task ended, for the front end to follow up on what the
  // reports changed.
  void setAfterTasks(std::function<void()> followUp) { afterTasks_ = std::move(followUp); }
  // UI side: the last run took a posted task, so the UI thread must come for
  // the queue (runPending()) within kPullMs without being woken.
  bool pulling() const;

  // The front end is going away: queued tasks are dropped, their workers
  // released, and later tasks are refused.
  void close();

 private:
  struct Job {
    const std::function<void()>* waiting = nullptr;  // a runOnUi task
    bool* done = nullptr;                            // on the waiting worker's stack
    std::function<void()> posted;
  };

  // With `lock` held: marks the wake-up asked and makes it, under the lock
  // or after unlocking it (WakeCall); `lock` is held again on return.
  void askWake(std::unique_lock<std::mutex>& lock);
  // With mutex_ held.
  void release(const Job& job);

  const std::thread::id uiThread_;
  const std::function<void()> wake_;
  const WakeCall wakeCall_;
  const std::function<void()> wakeTaken_;
  std::function<void()> afterTasks_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::deque<Job> queue_;
  bool dropping_ = false;
  bool closed_ = false;
  bool wakeAsked_ = false;  // a wake-up is on its way and the queue not yet run
  bool pulling_ = false;    // posted tasks wait for the pull
};

}  // namespace telvano
