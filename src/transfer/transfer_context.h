#pragma once

#include <functional>

#include "serial/serial_link.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"
#include "transfer/window_ops.h"

namespace telvano {

// What the handlers of a transfer work on: the one state record, the user's
// choices, the main window and the serial engine, plus a plain sleep of the
// calling thread (the pauses of the line switching; tests record them
// instead). The choices are read from `options`, never from the window.
struct TransferContext {
  TransferState& state;
  TransferOptions& options;
  WindowOps& window;
  SerialLink& link;
  std::function<void(int milliseconds)> sleep;
};

}  // namespace telvano
