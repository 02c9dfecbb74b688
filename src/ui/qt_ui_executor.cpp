#include "ui/qt_ui_executor.h"

#include <QMetaObject>
#include <QTimer>
#include <memory>

#include "ui/guarded_call.h"

namespace telvano {

QtUiExecutor::QtUiExecutor(int pullMs) : uiThread_(std::this_thread::get_id()), pull_(new QTimer(this)) {
  pull_->setSingleShot(true);
  pull_->setInterval(pullMs);
  connect(pull_, &QTimer::timeout, this, &QtUiExecutor::pull);
}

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
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_ || dropping_) return;
  queue_.push_back(&job);
  // The worker waits for this one: never left for the next pull.
  if (!wakeQueued_) {
    wakeQueued_ = true;
    // Only a wake-up: the task itself travels through our queue. One wake-up
    // serves the whole queue, so a flood of reports costs one event of
    // Qt's, not one each.
    postWake();
  }
  finished_.wait(lock, [&job] { return job.done; });
}

// Called with mutex_ held. Qt's posted call is made on this thread and freed
// on the UI thread after wake() has taken mutex_: posting it under the lock
// makes that hand-over one that ThreadSanitizer can see (Qt's own queue
// locks with futexes it does not follow). A wake-up is rare, so holding the
// lock the while costs nothing that counts.
void QtUiExecutor::postWake() {
  QMetaObject::invokeMethod(this, &QtUiExecutor::wake, Qt::QueuedConnection);
}

void QtUiExecutor::postToUi(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  queue_.push_back(new Job{nullptr, std::move(task)});
  // While pulling, the pull timer takes it: a dump's chunks, hundreds a
  // second, then cost a few wake-ups a second instead of one each.
  if (wakeQueued_ || pulling_) return;
  wakeQueued_ = true;
  postWake();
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
  bool ranPosted = false;
  struct FollowUp {
    QtUiExecutor* self;
    bool& ran;
    bool& ranPosted;
    ~FollowUp() {
      // More posted tasks are likely to follow soon: they wait for the pull.
      if (ranPosted) self->startPulling();
      if (ran && self->afterTasks_) self->afterTasks_();
    }
  } followUp{this, ran, ranPosted};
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
      ranPosted = true;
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

void QtUiExecutor::startPulling() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    pulling_ = true;
  }
  if (!pull_->isActive()) pull_->start();
}

void QtUiExecutor::pull() {
  bool any = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each pull ends the pulling; only a run that took a posted task starts
    // it again. A pull that finds the queue empty, or only a worker waiting
    // in runOnUi, would otherwise leave pulling_ set with no timer running,
    // and posted tasks would wait for a pull that never comes. A quiet
    // interval thus lets the next posted task wake the UI thread at once.
    pulling_ = false;
    any = !queue_.empty();
  }
  if (any) wake();
}

void QtUiExecutor::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wakeQueued_ = false;
  }
  RunGuarded([this] { runPending(); });
  // A task that threw ended the run early; the tasks behind it were queued
  // without a wake-up of their own.
  bool left = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left = !queue_.empty() && !wakeQueued_;
    if (left) wakeQueued_ = true;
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

}  // namespace telvano
