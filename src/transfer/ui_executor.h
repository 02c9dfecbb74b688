#pragma once

#include <functional>

// The seam between the engine's worker thread and the UI thread.
//
// All logic of the tool runs on the UI thread, so it needs no locks: the
// commands and the timer are called there directly, and every report of the
// engine is handed over through runOnUi(), which the worker calls and which
// returns only once the UI thread has run the task. The UI thread runs such
// tasks whenever it serves its pending work: when no command is running, or
// while a command processes pending work (an error box, a dialog, a pause of
// the test). The worker therefore goes on only after the window effects it
// asked for are carried out, in order, and nothing is held while it waits.
class UiExecutor {
 public:
  virtual ~UiExecutor() = default;
  virtual void runOnUi(const std::function<void()>& task) = 0;
};

// For tests and for code that already runs on the UI thread.
class InlineUiExecutor final : public UiExecutor {
 public:
  void runOnUi(const std::function<void()>& task) override { task(); }
};
