#include "ui/qt_ui_executor.h"

#include <QMetaObject>
#include <QTimer>

#include "ui/guarded_call.h"

namespace telvano {

QtUiExecutor::QtUiExecutor(int pullMs) : pull_(new QTimer(this)), queue_([this] { postWake(); }, HandOverQueue::WakeCall::UnderLock) {
  pull_->setSingleShot(true);
  pull_->setInterval(pullMs);
  connect(pull_, &QTimer::timeout, this, &QtUiExecutor::pull);
}

// Called with the queue's lock held. Qt's posted call is made on this thread
// and freed on the UI thread after wake() has taken that lock: posting it
// under the lock makes that hand-over one that ThreadSanitizer can see (Qt's
// own queue locks with futexes it does not follow). A wake-up is rare, so
// holding the lock the while costs nothing that counts. Only a wake-up: the
// task itself travels through the queue.
void QtUiExecutor::postWake() {
  QMetaObject::invokeMethod(this, &QtUiExecutor::wake, Qt::QueuedConnection);
}

void QtUiExecutor::runPending() {
  // Also when a task threw: a pulling queue must have its pull coming.
  struct StartPull {
    QtUiExecutor* self;
    ~StartPull() {
      if (self->queue_.pulling() && !self->pull_->isActive()) self->pull_->start();
    }
  } startPull{this};
  queue_.runPending();
}

void QtUiExecutor::pull() { wake(); }

void QtUiExecutor::wake() {
  RunGuarded([this] { runPending(); });
}

}  // namespace telvano
