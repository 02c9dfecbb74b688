#pragma once

#include <cstdint>
#include <functional>

namespace telvano {

class SerialLink;

// The reports of the serial port engine. The handler receives them as a plain
// integer (ToCode); the tool opens its port without modem-status reporting,
// so it only ever sees the first four.
enum class SerialEvent : int {
  Opened = 0,
  Closed = 1,
  SendDone = 2,
  DataArrived = 3,
  Ring = 4,
  CarrierOn = 5,
  CarrierOff = 6,
};

constexpr int ToCode(SerialEvent event) { return static_cast<int>(event); }

// Called on the engine's worker thread, one report at a time. A callable, so
// that each front end binds its own transfer logic to it and no global
// stands between the engine and that logic.
using SerialEventHandler = std::function<void(SerialLink& engine, int code)>;

}  // namespace telvano
