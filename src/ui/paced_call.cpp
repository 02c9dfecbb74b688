/*
 * One single-shot timer both delays the action and marks a request as waiting.
 */
#include "ui/paced_call.h"

#include <algorithm>

namespace telvano {

PacedCall::PacedCall(int intervalMs, std::function<void()> action, QObject* parent)
    : QObject(parent), intervalMs_(intervalMs), action_(std::move(action)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &PacedCall::runNow);
}

void PacedCall::request() {
  if (timer_.isActive()) return;
  // With an interval of 100, a request 30 ms after a run waits 70; the first waits 0.
  const qint64 since = lastRun_.isValid() ? lastRun_.elapsed() : intervalMs_;
  timer_.start(static_cast<int>(std::clamp<qint64>(intervalMs_ - since, 0, intervalMs_)));
}

void PacedCall::runNow() {
  // Drops a waiting request, since this run serves it.
  timer_.stop();
  lastRun_.start();
  action_();
}

void PacedCall::flush() {
  if (timer_.isActive()) runNow();
}

}  // namespace telvano
