#pragma once

#include <string>

namespace telvano {

// Why a port did not open, as the user is told it: a closed set that each
// system's own error codes are sorted into, so that one table of words serves
// every system.
enum class OpenCause {
  None,           // it opened, or there is nothing to explain
  NoPortName,     // no name was given
  BadName,        // the name cannot be used (too long)
  NoSuchPort,     // nothing there: unplugged, or a typing error
  AccessDenied,   // the user may not use the device
  InUse,          // another program holds it
  NotSerialPort,  // something is there, but no serial port
  NotResponding,  // the port is there but its device does not answer
  StillClosing,   // the engine's last connection has not finished closing
  SpeedNotSupported,  // the port cannot run at the speed asked for
  SpeedRounded,   // the port took the speed but runs at another one
  EventsMissing,  // the engine could not make its events
  Other,          // anything else: the system's own words say it
};

// The systems whose words the port messages know.
enum class PortSystem { Posix, Windows };

#ifdef _WIN32
inline constexpr PortSystem kThisPortSystem = PortSystem::Windows;
#else
inline constexpr PortSystem kThisPortSystem = PortSystem::Posix;
#endif

// This system's error code (errno, or GetLastError() on Windows) sorted into
// a cause; 0 is None.
OpenCause OpenCauseOf(int error);

// The code this system gives for a cause the engine finds by itself (a name
// too long, the port held by the engine's own connection).
int SystemErrorOf(OpenCause cause);

// The system's own words for one of its error codes.
std::string SystemErrorText(int error);

}  // namespace telvano
