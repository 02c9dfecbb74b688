#pragma once

#include <functional>

#include "serial/serial_link.h"
#include "transfer/transfer_context.h"
#include "transfer/ui_executor.h"

// The handler the main window installs into the engine. It is called on the
// worker thread, one report at a time; each report is handled on the UI
// thread through the executor, and the worker waits for it. Only the pauses of
// leaving the write line stay on the worker thread.
class SerialEventDispatch {
 public:
  // ctx.sleep must be a plain sleep of the calling thread: here it holds the
  // worker.
  // afterClosed runs on the UI thread once a Closed report has been handled;
  // the window tells there whether the user ended the connection or it was
  // lost.
  SerialEventDispatch(TransferContext& ctx, UiExecutor& ui, std::function<void()> afterClosed = {})
      : ctx_(ctx), ui_(ui), afterClosed_(std::move(afterClosed)) {}

  void OnSerialEvent(SerialLink& engine, int code);

 private:
  TransferContext& ctx_;
  UiExecutor& ui_;
  std::function<void()> afterClosed_;
};

inline constexpr const char* kConnected = " Connected !";
inline constexpr const char* kDisconnected = " Disconnected !";
