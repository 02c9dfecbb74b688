#pragma once

#include <functional>

#include "serial/serial_link.h"
#include "transfer/questions.h"
#include "transfer/transfer_events.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"
#include "transfer/ui_loop.h"
#include "transfer/window_ops.h"

namespace telvano {

// What a front end gives the core: where its events go, who answers its
// questions, its UI thread, and the main window when it has one (the command
// line has none: no control is shown or changed then).
struct FrontEnd {
  TransferEvents& events;
  Questions& questions;
  UiLoop& loop;
  WindowOps* window = nullptr;

  static FrontEnd OfWindow(WindowOps& window) { return {window, window, window, &window}; }
};

// What the handlers of a transfer work on: the one state record, the user's
// choices, the front end and the serial engine, plus a plain sleep of the
// calling thread (the pauses of the line switching; tests record them
// instead). The choices are read from `options`, never from the window.
struct TransferContext {
  TransferContext(TransferState& state, TransferOptions& options, FrontEnd front,
                  SerialLink& link, std::function<void(int milliseconds)> sleep)
      : state(state), options(options), events(front.events), questions(front.questions),
        loop(front.loop), window(front.window), link(link), sleep(std::move(sleep)) {}
  TransferContext(TransferState& state, TransferOptions& options, WindowOps& window,
                  SerialLink& link, std::function<void(int milliseconds)> sleep)
      : TransferContext(state, options, FrontEnd::OfWindow(window), link, std::move(sleep)) {}

  TransferState& state;
  TransferOptions& options;
  TransferEvents& events;
  Questions& questions;
  UiLoop& loop;
  WindowOps* window;
  SerialLink& link;
  std::function<void(int milliseconds)> sleep;

  // The window's controls follow the work when there is a window.
  void setEnabled(Control control, bool enabled) const {
    if (window != nullptr) window->setEnabled(control, enabled);
  }
  void setCommandControlsEnabled(bool enabled) const {
    if (window != nullptr) window->setCommandControlsEnabled(enabled);
  }
  void setText(Control control, const std::string& text) const {
    if (window != nullptr) window->setText(control, text);
  }
  void log(const std::string& line) const { events.logLine(LogKind::Message, line); }
};

}  // namespace telvano
