#pragma once

#include <memory>
#include <mutex>

#include "serial/serial_event.h"

namespace telvano {

// Stands between the engine and a front end's handler. The engine outlives
// the front end and keeps its handler installed; once the front end shuts the
// gate,
// a report that still comes (from a worker that would not stop in time) finds
// it shut and touches nothing that is gone.
class SerialHandlerGate {
 public:
  explicit SerialHandlerGate(SerialEventHandler target) : target_(std::move(target)) {}

  // Worker side: passes the report on while the gate is open.
  void pass(SerialLink& engine, int code);

  // UI side, after the executor has been closed (so that a report in
  // progress no longer waits for the UI thread): waits for such a report to
  // return and lets no further one through.
  void shut();

 private:
  std::mutex mutex_;
  SerialEventHandler target_;
};

// The handler to install: it keeps the gate alive as long as the engine
// keeps the handler.
SerialEventHandler GatedHandler(std::shared_ptr<SerialHandlerGate> gate);

}  // namespace telvano
