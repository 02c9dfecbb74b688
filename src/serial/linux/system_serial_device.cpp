/*
 * Hands the caller sole ownership of a new LinuxSerialDevice, seen as SerialDevice.
 */
#include "serial/system_serial_device.h"

#include "serial/linux_serial_device.h"

namespace telvano {

std::unique_ptr<SerialDevice> MakeSystemSerialDevice() {
  return std::make_unique<LinuxSerialDevice>();
}

}  // namespace telvano
