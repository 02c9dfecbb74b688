#pragma once

#include <memory>

#include "serial/serial_device.h"

namespace telvano {

// The device this system's serial ports are driven through: a tty on Linux,
// a COM port on Windows. Each system's folder gives its own.
std::unique_ptr<SerialDevice> MakeSystemSerialDevice();

}  // namespace telvano
