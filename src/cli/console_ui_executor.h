#pragma once

#include <cstdint>
#include <functional>

#include "cli/wake_signal.h"
#include "transfer/hand_over_queue.h"
#include "transfer/ui_executor.h"

namespace telvano {

// The hand-over of the engine's reports to the command line's main thread,
// which plays the UI thread, through a HandOverQueue: the main thread runs
// the queue whenever its loop serves pending work. This adapter's wake-up,
// wakeFd(), tells the loop that something was queued, so it sleeps beside the
// interrupt signals instead of polling; while pulling(), the loop comes for
// the queue every HandOverQueue::kPullMs without it, so a capture costs 25 wake-ups a second
// rather than one per chunk.
class ConsoleUiExecutor final : public UiExecutor {
 public:
  // Made on the main thread.
  ConsoleUiExecutor();
  ConsoleUiExecutor(const ConsoleUiExecutor&) = delete;
  ConsoleUiExecutor& operator=(const ConsoleUiExecutor&) = delete;

  void runOnUi(const std::function<void()>& task) override { queue_.runOnUi(task); }
  void postToUi(std::function<void()> task) override { queue_.postToUi(std::move(task)); }
  void setDropping(bool on) override { queue_.setDropping(on); }
  bool isDropping() override { return queue_.isDropping(); }

  // Main thread: runs every queued task, those queued meanwhile included.
  // Returns how many ran.
  int runPending() { return queue_.runPending(); }
  // Set while tasks may be waiting (see WaitForWake); runPending() clears it.
  std::intptr_t wakeFd() const { return wake_.handle(); }
  // Main thread: the last run took a posted task, so the loop must come for
  // the queue within HandOverQueue::kPullMs without being woken.
  bool pulling() const { return queue_.pulling(); }
  // Main thread, at the end: drops every queued task, releases a waiting
  // worker and takes no task any more.
  void close() { queue_.close(); }

 private:
  // Before the queue, which wakes through it until it is gone.
  WakeSignal wake_;
  HandOverQueue queue_;
};

}  // namespace telvano
