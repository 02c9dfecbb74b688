#pragma once

#include <string>

#include "serial/device_group.h"
#include "serial/open_cause.h"
#include "serial/serial_link.h"

namespace telvano {

// The line that says why a port did not open, by the cause of the failure in
// the words of the system it happened on: missing device, no permission
// (naming the group to join, unless the user is in it already), held by
// another program, not a serial port, or the system's own words for its
// error code. Empty when there is nothing to explain.
std::string PortFailureLine(const std::string& path, const SerialLink::OpenFailure& failure,
                            const DeviceGroup& group, PortSystem system = kThisPortSystem);

// The same for an open_port failure of the engine on the port `portName`;
// the device's group is looked up only when permission was denied.
std::string OpenFailureLine(const std::string& portName, const SerialLink::OpenFailure& failure);

}  // namespace telvano
