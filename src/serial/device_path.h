#pragma once

#include <string>

// The device a port name stands for, by the engine's rule: a bare name
// (ttyUSB0) lives under /dev, an absolute path is taken as it is.
inline std::string DevicePathOf(const std::string& portName) {
  if (!portName.empty() && portName[0] == '/') return portName;
  return "/dev/" + portName;
}
