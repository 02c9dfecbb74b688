#pragma once

#include <functional>
#include <memory>

#include "commands/closing_link.h"
#include "serial/serial_link.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/transfer_context.h"
#include "transfer/ui_executor.h"

namespace telvano {

class SerialHandlerGate;

// The one wiring of a front end to the engine, the same for the window and
// the command line: the commands reach the engine through a ClosingLink, the
// engine's reports go through a SerialHandlerGate to a SerialEventDispatch,
// and a Closed report that nobody asked for is handled as a lost link
// (OnLinkClosed). Everything runs on the front end's UI thread except the
// handler itself.
class TransferSession {
 public:
  // `sleep` must be a plain sleep of the calling thread (see
  // SerialEventDispatch). Nothing is installed into the engine yet.
  TransferSession(TransferState& state, TransferOptions& options, SerialLink& engine,
                  UiExecutor& ui, FrontEnd front, std::function<void(int)> sleep);
  // Shuts the gate, if shut() has not done so.
  ~TransferSession();
  TransferSession(const TransferSession&) = delete;
  TransferSession& operator=(const TransferSession&) = delete;

  // Installs the gated handler into the engine; from now on its reports
  // reach the front end.
  void install();
  // After the executor has been closed (so that a report in progress no
  // longer waits for the UI thread): lets no report through any more.
  void shut();

  TransferContext& context() { return ctx_; }
  ClosingLink& link() { return link_; }

 private:
  SerialLink& engine_;
  ClosingLink link_;
  TransferContext ctx_;
  SerialEventDispatch dispatch_;
  std::shared_ptr<SerialHandlerGate> gate_;
};

}  // namespace telvano
