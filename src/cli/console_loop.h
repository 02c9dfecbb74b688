#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "cli/console_ui_executor.h"

namespace telvano {

// The command line's main loop, in the window's place: it runs the tasks the
// engine's worker hands over, the 100 ms tick of Timer1 while that is
// enabled, and the one-shot task of runAfter. It sleeps on the executor's
// wake-up and the interrupts' (WaitForWake), so it costs nothing while idle.
class ConsoleLoop {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kTickMs = 100;

  // `interruptFd`: what WaitForWake() waits on for an interrupt.
  ConsoleLoop(ConsoleUiExecutor& executor, std::intptr_t interruptFd);

  // Timer1: the tick runs every kTickMs while enabled.
  void setTick(std::function<void()> tick) { tick_ = std::move(tick); }
  void setTicking(bool on);
  bool ticking() const { return ticking_; }
  // Runs after each turn that ran handed-over tasks (the window restarts its
  // timer there when a chunk loaded the multi-block countdown).
  void setAfterTasks(std::function<void()> afterTasks) { afterTasks_ = std::move(afterTasks); }
  // Runs at the end of every turn, outside the timers (the commands look at
  // an interrupt there).
  void setEveryTurn(std::function<void()> everyTurn) { everyTurn_ = std::move(everyTurn); }

  // UiLoop::runAfter: one task waits at a time; an empty one cancels.
  void runAfter(int milliseconds, std::function<void()> task);

  // One turn: waits up to maxWaitMs for work (0: not at all), then runs the
  // handed-over tasks and the timers that are due.
  void serve(int maxWaitMs);

 private:
  ConsoleUiExecutor& executor_;
  std::intptr_t interruptFd_;
  std::function<void()> tick_;
  std::function<void()> afterTasks_;
  std::function<void()> everyTurn_;
  bool ticking_ = false;
  Clock::time_point nextTick_{};
  std::function<void()> oneShot_;
  Clock::time_point oneShotAt_{};
  // A timer's task may serve pending work itself; a timer is never run
  // inside its own run.
  bool inTick_ = false;
  bool inOneShot_ = false;
  bool inEveryTurn_ = false;
};

}  // namespace telvano
