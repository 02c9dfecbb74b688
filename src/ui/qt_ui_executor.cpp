#include "ui/qt_ui_executor.h"

#include <QMetaObject>

#include "ui/guarded_call.h"

QtUiExecutor::QtUiExecutor() : uiThread_(std::this_thread::get_id()) {}

QtUiExecutor::~QtUiExecutor() { close(); }

void QtUiExecutor::runOnUi(const std::function<void()>& task) {
  if (std::this_thread::get_id() == uiThread_) {
    task();
    return;
  }
  Job job{&task};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    queue_.push_back(&job);
  }
  // Only a wake-up: the task itself travels through our queue.
  QMetaObject::invokeMethod(this, &QtUiExecutor::wake, Qt::QueuedConnection);

  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&job] { return job.done; });
}

void QtUiExecutor::runPending() {
  for (;;) {
    Job* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return;
      job = queue_.front();
      queue_.pop_front();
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
    for (Job* job : queue_) job->done = true;
    queue_.clear();
  }
  finished_.notify_all();
}

bool QtUiExecutor::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}
