/*
 * Ties the engine, the closing link, the commands' context and the event dispatch together, and
 * puts a gate between the engine's handler and this object.
 */
#include "commands/transfer_session.h"

#include "commands/port_opening.h"
#include "transfer/serial_handler_gate.h"

namespace telvano {

// Each member uses those before it, so their order of declaration matters. closeRequested is read
// when the report is handled, not here.
TransferSession::TransferSession(TransferState& state, TransferOptions& options,
                                 SerialLink& engine, UiExecutor& ui, FrontEnd front,
                                 std::function<void(int)> sleep)
    : engine_(engine),
      link_(engine, ui),
      ctx_{state, options, front, link_, std::move(sleep)},
      dispatch_(ctx_, ui, [this] { telvano::OnLinkClosed(ctx_, link_.closeRequested()); }) {}

TransferSession::~TransferSession() { shut(); }

void TransferSession::install() {
  gate_ = std::make_shared<SerialHandlerGate>(
      [this](SerialLink& engine, int code) { dispatch_.OnSerialEvent(engine, code); });
  engine_.set_handler(GatedHandler(gate_));
}

// Without install() there is no gate to shut; a second call, as from the destructor, is expected.
void TransferSession::shut() {
  if (gate_) gate_->shut();
}

}  // namespace telvano
