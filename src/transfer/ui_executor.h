#pragma once

#include <functional>

namespace telvano {

// The seam between the engine's worker thread and the UI thread.
//
// All logic of the tool runs on the UI thread, so it needs no locks: the
// commands and the timer are called there directly, and every report of the
// engine is handed over: through runOnUi(), which the worker calls and which
// returns only once the UI thread has run the task, or, for received chunks
// and Closed, through postToUi(), which queues the task behind the ones
// before it and returns at once. Both kinds share one queue, so the UI thread
// carries out the effects in the order the worker asked for them. It runs the
// tasks whenever it serves its pending work: when no command is running, or
// while a command processes pending work (an error box, a dialog, a pause of
// the test). Nothing is held while the worker waits.
//
// Closing the port is the one place where the UI thread itself waits for the
// worker (close_port gives it up to 500 ms to end). A worker that is waiting
// for the UI thread at that moment could not end, so the close first turns
// on dropping: the reports of the ending connection (received data, written
// blocks) are then dropped instead of handed over, including one already
// waiting, and posted chunks not yet handled are dropped when their turn
// comes (isDropping). Nothing is lost by it: the close throws received bytes away and
// ends the write anyway. Closed itself is posted, never dropped, so the UI
// learns that the connection is over once the close command has finished.
class UiExecutor {
 public:
  virtual ~UiExecutor() = default;

  // Worker side: runs the task on the UI thread and waits for it; while
  // dropping, returns at once without running it.
  virtual void runOnUi(const std::function<void()>& task) = 0;
  // Worker side: the task runs on the UI thread later; no waiting.
  virtual void postToUi(std::function<void()> task) = 0;
  // UI side: on before close_port, off before the next open_port.
  virtual void setDropping(bool on) = 0;
  // Either side: whether the reports of the ending connection are being
  // dropped (also once the window is gone). Posted work that carries received
  // data asks it, so that a stop still wins over data already queued.
  virtual bool isDropping() = 0;
};

}  // namespace telvano
