#pragma once

#include <functional>

namespace telvano {

// The front end's UI thread, as the commands need it while they run.
class UiLoop {
 public:
  virtual ~UiLoop() = default;

  // Handle everything pending: painting, clicks, timer ticks, and the effects
  // the worker thread has handed over.
  virtual void processPendingWork() = 0;
  // A plain sleep of the UI thread (the pauses of the test and of the line
  // switch before a write); nothing is served meanwhile.
  virtual void pause(int milliseconds) = 0;
  // Runs the task once, on the UI thread, when `milliseconds` have passed,
  // while the UI thread is served as usual meanwhile (a one-shot timer). One
  // task waits at a time: a new call replaces the waiting one, and an empty
  // task only cancels it.
  virtual void runAfter(int milliseconds, std::function<void()> task) = 0;
  // The 100 ms tick of the transfer's countdowns (see timer_tick.h), which
  // the tick itself stops once nothing counts down.
  virtual void startTicking() = 0;
};

}  // namespace telvano
