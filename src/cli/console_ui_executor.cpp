#include "cli/console_ui_executor.h"

namespace telvano {

ConsoleUiExecutor::ConsoleUiExecutor() = default;

ConsoleUiExecutor::~ConsoleUiExecutor() { close(); }

void ConsoleUiExecutor::runOnUi(const std::function<void()>& task) {
  auto item = std::make_shared<Item>();
  item->waiting = &task;
  std::unique_lock<std::mutex> lock(mutex_);
  if (dropping_ || closed_) return;
  queue_.push_back(item);
  // A waiting worker always wakes the loop, pulling or not: a write's next
  // block waits for it.
  const bool wakeNow = !wakeSent_;
  wakeSent_ = true;
  // Written without the lock, so that the woken loop does not block on it.
  lock.unlock();
  if (wakeNow) wake_.notify();
  lock.lock();
  changed_.wait(lock, [&] { return item->done; });
}

void ConsoleUiExecutor::postToUi(std::function<void()> task) {
  auto item = std::make_shared<Item>();
  item->posted = std::move(task);
  bool wakeNow = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    queue_.push_back(std::move(item));
    // While pulling, the loop comes for the queue within kPullMs anyway.
    wakeNow = !pulling_ && !wakeSent_;
    if (wakeNow) wakeSent_ = true;
  }
  if (wakeNow) wake_.notify();
}

void ConsoleUiExecutor::setDropping(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  dropping_ = on;
  if (!on) return;
  // A waiting worker is released without its task; posted work stays (it
  // asks isDropping() itself, and Closed must never be lost).
  std::deque<std::shared_ptr<Item>> kept;
  for (auto& item : queue_) {
    if (item->waiting != nullptr) {
      item->done = true;
    } else {
      kept.push_back(item);
    }
  }
  queue_.swap(kept);
  changed_.notify_all();
}

bool ConsoleUiExecutor::isDropping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropping_ || closed_;
}

int ConsoleUiExecutor::runPending() {
  int ran = 0;
  bool ranPosted = false;
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.clear();
  while (!queue_.empty() && !closed_) {
    std::shared_ptr<Item> item = queue_.front();
    queue_.pop_front();
    lock.unlock();
    if (item->waiting != nullptr) {
      (*item->waiting)();
    } else {
      item->posted();
    }
    lock.lock();
    item->done = true;
    changed_.notify_all();
    ++ran;
    if (item->waiting == nullptr) ranPosted = true;
  }
  // The queue is empty: the next task must wake the loop again, unless it
  // is pulling. Only a run that took a posted task goes on pulling, so a
  // quiet spell ends it and the first chunk after it wakes the loop at once.
  wakeSent_ = false;
  pulling_ = ranPosted && !closed_;
  return ran;
}

void ConsoleUiExecutor::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (auto& item : queue_) item->done = true;
  queue_.clear();
  changed_.notify_all();
}

}  // namespace telvano
