/*
 * Runs the main thread's work in turns. serve() sleeps until a wake-up or the nearest due time,
 * then runs the queued tasks, the tick, the one-shot task and the every-turn hook, in that order.
 * A task may call serve() again; the flags keep each timer and the hook out of their own run.
 */
#include "cli/console_loop.h"

#include <algorithm>

#include "cli/wake_signal.h"
#include "transfer/hand_over_queue.h"

namespace telvano {

ConsoleLoop::ConsoleLoop(ConsoleUiExecutor& executor, std::intptr_t interruptFd)
    : executor_(executor), interruptFd_(interruptFd) {}

void ConsoleLoop::setTicking(bool on) {
  // Switching on what is already on keeps the due time; otherwise repeated calls could put the
  // tick off without end.
  if (on && !ticking_) nextTick_ = Clock::now() + std::chrono::milliseconds(kTickMs);
  ticking_ = on;
}

void ConsoleLoop::runAfter(int milliseconds, std::function<void()> task) {
  oneShot_ = std::move(task);
  oneShotAt_ = Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
}

void ConsoleLoop::serve(int maxWaitMs) {
  const auto now = Clock::now();
  auto until = now + std::chrono::milliseconds(std::max(0, maxWaitMs));
  if (ticking_) until = std::min(until, nextTick_);
  if (oneShot_) until = std::min(until, oneShotAt_);
  if (executor_.pulling()) {
    until = std::min(until, now + std::chrono::milliseconds(HandOverQueue::kPullMs));
  }
  // Rounded up: with 0.4 ms left it waits 1 ms, where 0 would make the loop spin until the timer
  // is due.
  const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();

  // The interrupts' wake-up is never cleared: an interrupt stays visible to
  // every later turn, which then returns at once.
  WaitForWake(executor_.wakeFd(), interruptFd_, static_cast<int>(std::max<long long>(0, waitMs)));

  if (executor_.runPending() > 0 && afterTasks_) afterTasks_();

  if (ticking_ && !inTick_ && Clock::now() >= nextTick_) {
    nextTick_ += std::chrono::milliseconds(kTickMs);
    // A loop held up for long catches up with one tick, not a burst.
    if (nextTick_ < Clock::now()) nextTick_ = Clock::now() + std::chrono::milliseconds(kTickMs);
    inTick_ = true;
    if (tick_) tick_();
    inTick_ = false;
  }
  if (oneShot_ && !inOneShot_ && Clock::now() >= oneShotAt_) {
    // Moved out and emptied before the call, so that the task can set its successor with
    // runAfter().
    std::function<void()> task = std::move(oneShot_);
    oneShot_ = nullptr;
    inOneShot_ = true;
    task();
    inOneShot_ = false;
  }
  if (everyTurn_ && !inEveryTurn_) {
    inEveryTurn_ = true;
    everyTurn_();
    inEveryTurn_ = false;
  }
}

}  // namespace telvano
