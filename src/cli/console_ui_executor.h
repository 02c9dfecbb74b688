#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "transfer/ui_executor.h"

// The hand-over of the engine's reports to the command line's main thread,
// which plays the UI thread: the worker queues each task (and waits for it
// in runOnUi), and the main thread runs the queue whenever its loop serves
// pending work. A byte on wakeFd() tells the loop that something was queued,
// so it sleeps in poll() beside the interrupt signals instead of polling.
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
  // Readable while tasks may be waiting; runPending() empties it.
  int wakeFd() const { return wakeRead_; }
  // Main thread, at the end: drops every queued task, releases a waiting
  // worker and takes no task any more.
  void close();

 private:
  struct Item {
    const std::function<void()>* waiting = nullptr;  // a runOnUi task
    std::function<void()> posted;
    bool done = false;
  };
  void wake();
  void drainWake();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Item>> queue_;
  bool dropping_ = false;
  bool closed_ = false;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};
