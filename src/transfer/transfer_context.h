#pragma once

#include <functional>

#include "serial/serial_link.h"
#include "transfer/transfer_state.h"
#include "transfer/window_ops.h"

// What the handlers of a transfer work on: the one state record, the main
// window and the serial engine, plus a plain sleep of the calling thread (the
// pauses of the line switching; tests record them instead).
struct TransferContext {
  TransferState& state;
  WindowOps& window;
  SerialLink& link;
  std::function<void(int milliseconds)> sleep;
};
