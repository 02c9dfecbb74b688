#pragma once

#include <string>

#include "serial/device_group.h"
#include "serial/serial_link.h"

namespace telvano {

// The line that says why a port did not open, from the errno of the step that
// failed: missing device, no permission (naming the group to join, unless the
// user is in it already), held by another program, not a serial port, or the
// system's own words. Empty when there is no errno to explain.
std::string PortFailureLine(const std::string& path, int error, const DeviceGroup& group);

// The same for an open_port failure of the engine on the port `portName`;
// the device node's group is looked up only when permission was denied.
std::string OpenFailureLine(const std::string& portName, const SerialLink::OpenFailure& failure);

}  // namespace telvano
