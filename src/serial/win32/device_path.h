#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvano {

// Port names are COM port names (COM3, looked up under the \\.\ prefix,
// which COM10 and above need) or device paths of their own (\\.\COM3, //./COM3), of at most
// this many bytes. A longer one is refused whole, never cut: a cut name could
// open some other device. The engine, the stored settings and the window's
// messages all go by this one limit.
inline constexpr std::size_t kMaxPortNameLength = 255;

// What a bare port name is looked up under.
inline constexpr char kBareNamePrefix[] = "\\\\.\\";

// True when the port name is a device path of its own (\\.\COM3 or
// //./COM3); any other name is a bare one.
inline bool IsDevicePath(std::string_view portName) {
  return portName.starts_with("\\\\.\\") || portName.starts_with("//./");
}

// What comes before the port name in its device's path: the \\.\ prefix for
// a bare name, nothing for a path.
inline const char* DevicePathPrefix(std::string_view portName) {
  return IsDevicePath(portName) ? "" : kBareNamePrefix;
}

// The device a port name stands for, by the engine's rule.
inline std::string DevicePathOf(const std::string& portName) {
  return DevicePathPrefix(portName) + portName;
}

// The port as messages name it: COM3, whichever way it was given.
inline std::string PortNameShown(const std::string& portName) {
  return IsDevicePath(portName) ? portName.substr(4) : portName;
}

}  // namespace telvano
