#pragma once

#include <QObject>
#include <functional>

#include "transfer/hand_over_queue.h"
#include "transfer/ui_executor.h"

class QTimer;

namespace telvano {

// Hands the engine's reports from its worker thread to the UI thread through
// a HandOverQueue; this adapter wakes the UI thread with a queued call into
// the Qt event loop and runs the pull on a timer. The UI thread runs queued
// tasks whenever its event loop turns: the main loop, a modal dialog's loop,
// or processPendingWork().
class QtUiExecutor final : public QObject, public UiExecutor {
  Q_OBJECT
 public:
  // Made on the UI thread; that thread runs the tasks. Tests may give a
  // pull interval of their own.
  explicit QtUiExecutor(int pullMs = HandOverQueue::kPullMs);

  void runOnUi(const std::function<void()>& task) override { queue_.runOnUi(task); }
  void postToUi(std::function<void()> task) override { queue_.postToUi(std::move(task)); }
  void setDropping(bool on) override { queue_.setDropping(on); }
  bool isDropping() override { return queue_.isDropping(); }

  // UI side: runs every task queued so far, in order (HandOverQueue::runPending).
  void runPending();

  // UI side: called after each run that handled at least one task, for the
  // window to follow up on what the reports changed.
  void setAfterTasks(std::function<void()> followUp) { queue_.setAfterTasks(std::move(followUp)); }

  // The window is going away: queued tasks are dropped, their workers
  // released, and later tasks are refused.
  void close() { queue_.close(); }

 private:
  void wake();
  // Posts wake() to the UI thread; called by the queue with its lock held.
  void postWake();

 private Q_SLOTS:
  // The pull timer's; a slot so that tests can let a pull fall due at any
  // moment they choose.
  void pull();

 private:
  QTimer* pull_;
  HandOverQueue queue_;
};

}  // namespace telvano
