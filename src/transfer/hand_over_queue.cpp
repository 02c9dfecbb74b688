#include "transfer/hand_over_queue.h"

namespace telvano {

HandOverQueue::HandOverQueue(std::function<void()> wake, WakeCall when,
                             std::function<void()> wakeTaken)
    : uiThread_(std::this_thread::get_id()),
      wake_(std::move(wake)),
      wakeCall_(when),
      wakeTaken_(std::move(wakeTaken)) {}

HandOverQueue::~HandOverQueue() { close(); }

void HandOverQueue::runOnUi(const std::function<void()>& task) {
  if (std::this_thread::get_id() == uiThread_) {
    if (!isDropping()) task();
    return;
  }
  bool done = false;
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_ || dropping_) return;
  queue_.push_back(Job{&task, &done, {}});
  // The worker waits for this one: never left for the next pull.
  if (!wakeAsked_) askWake(lock);
  released_.wait(lock, [&done] { return done; });
}

void HandOverQueue::postToUi(std::function<void()> task) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_) return;
  queue_.push_back(Job{nullptr, nullptr, std::move(task)});
  // One wake-up serves the whole queue; while pulling, the pull takes it.
  if (wakeAsked_ || pulling_) return;
  askWake(lock);
}

void HandOverQueue::setDropping(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  dropping_ = on;
  if (!on) return;
  std::deque<Job> kept;
  for (Job& job : queue_) {
    if (job.waiting != nullptr) {
      *job.done = true;
    } else {
      kept.push_back(std::move(job));
    }
  }
  queue_.swap(kept);
  released_.notify_all();
}

bool HandOverQueue::isDropping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropping_ || closed_;
}

bool HandOverQueue::pulling() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pulling_;
}

int HandOverQueue::runPending() {
  int ran = 0;
  bool ranPosted = false;
  std::unique_lock<std::mutex> lock(mutex_);
  if (wakeTaken_) wakeTaken_();
  for (;;) {
    if (queue_.empty() || closed_) {
      // Decided under the same lock as the empty queue, so that a task
      // queued after it finds the flags as they are and wakes the UI thread.
      wakeAsked_ = false;
      pulling_ = ranPosted && !closed_;
      break;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++ran;
    if (job.waiting == nullptr) ranPosted = true;
    lock.unlock();
    try {
      if (job.waiting != nullptr) {
        (*job.waiting)();
      } else {
        job.posted();
      }
    } catch (...) {
      lock.lock();
      release(job);
      pulling_ = ranPosted && !closed_;
      // The tasks behind it were queued without a wake-up of their own.
      wakeAsked_ = false;
      if (!queue_.empty() && !closed_) askWake(lock);
      lock.unlock();
      if (afterTasks_) afterTasks_();
      throw;
    }
    lock.lock();
    release(job);
  }
  lock.unlock();
  if (ran > 0 && afterTasks_) afterTasks_();
  return ran;
}

void HandOverQueue::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (const Job& job : queue_) release(job);
  queue_.clear();
  pulling_ = false;
  released_.notify_all();
}

void HandOverQueue::askWake(std::unique_lock<std::mutex>& lock) {
  wakeAsked_ = true;
  if (wakeCall_ == WakeCall::UnderLock) {
    wake_();
    return;
  }
  // A run that starts meanwhile takes the task already; the wake-up then
  // finds an empty queue, which costs one turn and loses nothing.
  lock.unlock();
  wake_();
  lock.lock();
}

void HandOverQueue::release(const Job& job) {
  if (job.waiting == nullptr) return;
  // The flag lives on the worker's stack: not touched after this.
  *job.done = true;
  released_.notify_all();
}

}  // namespace telvano
