#include "transfer/serial_handler_gate.h"

namespace telvano {

void SerialHandlerGate::pass(SerialLink& engine, int code) {
  // Reports come one at a time from one worker, so holding the lock for the
  // whole report costs nothing; it is what lets shut() wait for it.
  std::lock_guard<std::mutex> lock(mutex_);
  if (target_) target_(engine, code);
}

void SerialHandlerGate::shut() {
  std::lock_guard<std::mutex> lock(mutex_);
  target_ = nullptr;
}

SerialEventHandler GatedHandler(std::shared_ptr<SerialHandlerGate> gate) {
  return [gate = std::move(gate)](SerialLink& engine, int code) { gate->pass(engine, code); };
}

}  // namespace telvano
