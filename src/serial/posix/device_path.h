#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvano {

// Port names are bare device names (ttyUSB0, looked up under /dev) or
// absolute paths such as a /dev/serial/by-id link, of at most this many
// bytes. A longer one is refused whole, never cut: a cut name could open some
// other device. The engine, the stored settings and the window's messages all
// go by this one limit.
inline constexpr std::size_t kMaxPortNameLength = 255;

// What a bare port name is looked up under.
inline constexpr char kBareNamePrefix[] = "/dev/";

// True when the port name is a path of its own (it starts with '/'); any
// other name is a bare one.
inline bool IsDevicePath(std::string_view portName) {
  return !portName.empty() && portName.front() == '/';
}

// What comes before the port name in its device's path: "/dev/" for a bare
// name, nothing for a path.
inline const char* DevicePathPrefix(std::string_view portName) {
  return IsDevicePath(portName) ? "" : kBareNamePrefix;
}

// The device a port name stands for, by the engine's rule.
inline std::string DevicePathOf(const std::string& portName) {
  return DevicePathPrefix(portName) + portName;
}

// The port as messages name it: the device's path.
inline std::string PortNameShown(const std::string& portName) { return DevicePathOf(portName); }

}  // namespace telvano
