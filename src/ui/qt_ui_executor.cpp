#include "ui/qt_ui_executor.h"

#include <QMetaObject>
#include <memory>

#include "ui/guarded_call.h"

QtUiExecutor::QtUiExecutor() : uiThread_(std::this_thread::get_id()) {}

QtUiExecutor::~QtUiExecutor() { close(); }

void QtUiExecutor::runOnUi(const std::function<void()>& task) {
  if (std::this_thread::get_id() == uiThread_) {
    bool dropped = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dropped = closed_ || dropping_;
    }
    if (!dropped) task();
    return;
  }
  Job job{&task, {}};
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || dropping_) return;
    first = queue_.empty();
    queue_.push_back(&job);
  }
  // Only a wake-up: the task itself travels through our queue. One wake-up
  // serves the whole queue, so only the first task behind an empty queue
  // needs one; a flood of reports costs one event of Qt's, not one each.
  if (first) QMetaObject::invokeMethod(this, &QtUiExecutor::wake, Qt::QueuedConnection);

  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&job] { return job.done; });
}

void QtUiExecutor::postToUi(std::function<void()> task) {
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    first = queue_.empty();
    queue_.push_back(new Job{nullptr, std::move(task)});
  }
  if (first) QMetaObject::invokeMethod(this, &QtUiExecutor::wake, Qt::QueuedConnection);
}

void QtUiExecutor::setDropping(bool on) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropping_ = on;
    if (!on) return;
    std::deque<Job*> kept;
    for (Job* job : queue_) {
      if (job->task) {
        job->done = true;
      } else {
        kept.push_back(job);
      }
    }
    queue_.swap(kept);
  }
  finished_.notify_all();
}

bool QtUiExecutor::isDropping() {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropping_ || closed_;
}

void QtUiExecutor::runPending() {
  bool ran = false;
  struct FollowUp {
    QtUiExecutor* self;
    bool& ran;
    ~FollowUp() {
      if (ran && self->afterTasks_) self->afterTasks_();
    }
  } followUp{this, ran};
  for (;;) {
    Job* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return;
      ran = true;
      job = queue_.front();
      queue_.pop_front();
    }
    if (!job->task) {
      std::unique_ptr<Job> owned(job);
      owned->posted();
      continue;
    }
    // The worker must be released even when the task throws.
    struct Release {
      QtUiExecutor* self;
      Job* job;
      ~Release() { self->finish(job); }
    } release{this, job};
    (*job->task)();
  }
}

void QtUiExecutor::wake() {
  RunGuarded([this] { runPending(); });
  // A task that threw ended the run early; the tasks behind it were queued
  // without a wake-up of their own.
  bool left = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left = !queue_.empty();
  }
  if (left) QMetaObject::invokeMethod(this, &QtUiExecutor::wake, Qt::QueuedConnection);
}

void QtUiExecutor::finish(Job* job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job->done = true;  // the job lives on the worker's stack: not touched after this
  }
  finished_.notify_all();
}

void QtUiExecutor::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    for (Job* job : queue_) {
      if (job->task) {
        job->done = true;
      } else {
        delete job;
      }
    }
    queue_.clear();
  }
  finished_.notify_all();
}

bool QtUiExecutor::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}
