#include "commands/port_failure_text.h"

#include "serial/device_path.h"

namespace telvano {

namespace {

// What each system's user is told for each cause; a cause without words of
// its own (null) is said in the system's words for its error code.
struct CauseWords {
  OpenCause cause;
  const char* posix;
  const char* windows;
};

constexpr CauseWords kCauseWords[] = {
    {OpenCause::NoSuchPort, "no such device (is the converter plugged in?)",
     "no such port (is the converter plugged in?)"},
    {OpenCause::AccessDenied, "permission denied", "access denied"},
    {OpenCause::InUse, "in use by another program", "in use by another program"},
    {OpenCause::NotSerialPort, "not a serial port", "not a serial port"},
    {OpenCause::NotResponding, nullptr,
     "the port does not answer (unplug the converter and plug it in again)"},
    {OpenCause::StillClosing, "still closing its last connection (try again in a moment)",
     "still closing its last connection (try again in a moment)"},
};

const char* WordsFor(OpenCause cause, PortSystem system) {
  for (const CauseWords& w : kCauseWords) {
    if (w.cause == cause) return system == PortSystem::Windows ? w.windows : w.posix;
  }
  return nullptr;
}

}  // namespace

std::string PortFailureLine(const std::string& path, const SerialLink::OpenFailure& failure,
                            const DeviceGroup& group, PortSystem system) {
  const char* words = WordsFor(failure.cause, system);
  if (words == nullptr) {
    if (failure.error == 0) return "";
    return " " + path + ": " + SystemErrorText(failure.error) + " ";
  }
  // Linux lets a user at a serial device through the device's group.
  if (system == PortSystem::Posix && failure.cause == OpenCause::AccessDenied && group.known &&
      !group.member) {
    return " " + path + ": " + words + ". Add your user to the group '" + group.name +
           "' and log in again. ";
  }
  return " " + path + ": " + words + " ";
}

std::string OpenFailureLine(const std::string& portName, const SerialLink::OpenFailure& failure) {
  // Without a name there is no device to speak of.
  if (failure.step == SerialLink::OpenStep::None || portName.empty()) return "";
  const std::string path = PortNameShown(portName);
  DeviceGroup group;
  if (failure.cause == OpenCause::AccessDenied) group = PortDeviceGroup(DevicePathOf(portName));
  return PortFailureLine(path, failure, group);
}

}  // namespace telvano
