#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <vector>
#include <mutex>

#include "transfer/ui_executor.h"

namespace telvano {

// A UI thread without Qt: the engine's worker queues each report and waits;
// the test's own thread plays the UI thread and runs what is queued whenever
// it serves pending work.
class QueueUiExecutor : public UiExecutor {
 public:
  void runOnUi(const std::function<void()>& task) override {
    Item item{&task, {}};
    std::unique_lock<std::mutex> lock(mutex_);
    if (dropping_) return;
    queue_.push_back(&item);
    changed_.notify_all();
    changed_.wait(lock, [&] { return item.done; });
  }

  void postToUi(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::make_unique<Item>(Item{nullptr, std::move(task)}));
    queue_.push_back(posted_.back().get());
    changed_.notify_all();
  }

  void setDropping(bool on) override {
    std::lock_guard<std::mutex> lock(mutex_);
    dropping_ = on;
    if (!on) return;
    std::deque<Item*> kept;
    for (Item* item : queue_) {
      if (item->task) {
        item->done = true;
      } else {
        kept.push_back(item);
      }
    }
    queue_.swap(kept);
    changed_.notify_all();
  }

  bool isDropping() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropping_;
  }

  // On the UI thread: runs every queued task, including ones queued by the
  // workers meanwhile. Returns how many ran.
  int runPending() {
    int ran = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
      Item* item = queue_.front();
      queue_.pop_front();
      lock.unlock();
      if (item->task) {
        (*item->task)();
      } else {
        item->posted();
      }
      lock.lock();
      item->done = true;
      changed_.notify_all();
      ++ran;
    }
    return ran;
  }

  // Waits up to `limit` for a task to arrive, then runs what is queued.
  int runPendingFor(std::chrono::milliseconds limit) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait_for(lock, limit, [&] { return !queue_.empty(); });
    }
    return runPending();
  }

 private:
  // A waiting worker's task, or a posted one (task null) owned by posted_.
  struct Item {
    const std::function<void()>* task;
    std::function<void()> posted;
    bool done = false;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item*> queue_;
  std::vector<std::unique_ptr<Item>> posted_;
  bool dropping_ = false;
};

}  // namespace telvano
