#include "commands/port_failure_text.h"

#include <cerrno>
#include <cstring>

#include "serial/device_path.h"

namespace telvano {

std::string PortFailureLine(const std::string& path, int error, const DeviceGroup& group) {
  switch (error) {
    case 0:
      return "";
    case ENOENT:
    case ENODEV:
    case ENXIO:  // the node is there, the hardware behind it is not
      return " " + path + ": no such device (is the converter plugged in?) ";
    case EACCES:
    case EPERM:
      if (group.known && !group.member) {
        return " " + path + ": permission denied. Add your user to the group '" + group.name +
               "' and log in again. ";
      }
      return " " + path + ": permission denied ";
    case EBUSY:
      return " " + path + ": in use by another program ";
    case ENOTTY:
    case EISDIR:
      return " " + path + ": not a serial port ";
    default:
      return " " + path + ": " + std::strerror(error) + " ";
  }
}

std::string OpenFailureLine(const std::string& portName, const SerialLink::OpenFailure& failure) {
  // Without a name there is no device to speak of.
  if (failure.step == SerialLink::OpenStep::None || portName.empty()) return "";
  const std::string path = DevicePathOf(portName);
  DeviceGroup group;
  if (failure.error == EACCES || failure.error == EPERM) {
    group = LookUpDeviceGroup(path, CurrentUserGroups());
  }
  return PortFailureLine(path, failure.error, group);
}

}  // namespace telvano
