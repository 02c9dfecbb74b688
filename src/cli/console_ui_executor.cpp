#include "cli/console_ui_executor.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace telvano {

ConsoleUiExecutor::ConsoleUiExecutor() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for the main loop");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
}

ConsoleUiExecutor::~ConsoleUiExecutor() {
  close();
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void ConsoleUiExecutor::wake() {
  // A full pipe already wakes the loop; the byte is only a signal.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

void ConsoleUiExecutor::drainWake() {
  char bytes[64];
  while (read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}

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
  if (wakeNow) wake();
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
  if (wakeNow) wake();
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
  drainWake();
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
