#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "cli/wake_signal.h"
#include "transfer/ui_executor.h"

namespace telvano {

// The hand-over of the engine's reports to the command line's main thread,
// which plays the UI thread: the worker queues each task (and waits for it
// in runOnUi), and the main thread runs the queue whenever its loop serves
// pending work. The wake-up wakeFd() tells the loop that something was
// queued, so it sleeps beside the interrupt signals instead of polling.
// A dump arrives as a stream of posted chunks: once the loop has run a posted
// task, it comes for the queue every kPullMs while more keep coming
// (pulling()), and posting wakes it no more, so a capture costs 25 wake-ups a
// second rather than one per chunk. A worker waiting in runOnUi always wakes
// it.
class ConsoleUiExecutor final : public UiExecutor {
 public:
  ConsoleUiExecutor();
  ~ConsoleUiExecutor() override;
  ConsoleUiExecutor(const ConsoleUiExecutor&) = delete;
  ConsoleUiExecutor& operator=(const ConsoleUiExecutor&) = delete;

  void runOnUi(const std::function<void()>& task) override;
  void postToUi(std::function<void()> task) override;
  void setDropping(bool on) override;
  bool isDropping() override;

  // Main thread: runs every queued task, those queued meanwhile included.
  // Returns how many ran.
  int runPending();
  // Set while tasks may be waiting (see WaitForWake); runPending() clears it.
  std::intptr_t wakeFd() const { return wake_.handle(); }
  // Main thread: the last run took a posted task, so the loop must come for
  // the queue within kPullMs without being woken.
  bool pulling() const { return pulling_; }
  static constexpr int kPullMs = 40;
  // Main thread, at the end: drops every queued task, releases a waiting
  // worker and takes no task any more.
  void close();

 private:
  struct Item {
    const std::function<void()>* waiting = nullptr;  // a runOnUi task
    std::function<void()> posted;
    bool done = false;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Item>> queue_;
  bool dropping_ = false;
  // A wake-up byte is on its way and the queue not yet run.
  bool wakeSent_ = false;
  // Written by runPending under the lock; read by the main thread, which is
  // the one that writes it.
  bool pulling_ = false;
  bool closed_ = false;
  WakeSignal wake_;
};

}  // namespace telvano
