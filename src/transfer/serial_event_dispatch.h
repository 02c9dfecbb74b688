#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "serial/serial_link.h"
#include "transfer/received_chunks.h"
#include "transfer/transfer_context.h"
#include "transfer/ui_executor.h"

namespace telvano {

// The handler a front end (the window, or the command line's port session)
// installs into the engine, through TransferSession. It is called on the
// worker thread, one report at a time, and has each report handled on the UI
// thread through the executor. Opened and SendDone wait for the UI thread:
// a write's next block and the line's switching depend on it. Received chunks
// do not: the worker queues a copy, calls receive_done and reads on, and the
// UI thread handles the queued chunks one by one, in the order they came
// (see ReceivedChunks). Only the pauses of leaving the write line stay on the
// worker thread.
class SerialEventDispatch {
 public:
  // Bytes that may wait for the UI thread before the worker waits too: a few
  // seconds of a dump at ten times the MIDI rate.
  static constexpr std::size_t kMaxQueuedBytes = 64 * 1024;

  // ctx.sleep must be a plain sleep of the calling thread: here it holds the
  // worker.
  // afterClosed runs on the UI thread once a Closed report has been handled;
  // the front end tells there whether the user ended the connection or it
  // was lost.
  SerialEventDispatch(TransferContext& ctx, UiExecutor& ui, std::function<void()> afterClosed = {})
      : ctx_(ctx), ui_(ui), afterClosed_(std::move(afterClosed)) {}

  void OnSerialEvent(SerialLink& engine, int code);

 private:
  // UI thread: handles every chunk queued so far.
  void HandleQueuedChunks();
  void HandleClosed();

  TransferContext& ctx_;
  UiExecutor& ui_;
  std::function<void()> afterClosed_;
  ReceivedChunks chunks_;
  // UI thread only.
  ReceivedChunks::Batch batch_;
  bool handlingChunks_ = false;
  bool closedWaiting_ = false;
};

inline constexpr const char* kConnected = " Connected !";
inline constexpr const char* kDisconnected = " Disconnected !";

}  // namespace telvano
