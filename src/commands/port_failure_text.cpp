#include "commands/port_failure_text.h"

#include "serial/converter.h"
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

// What to choose when the port cannot make the speed a converter type needs:
// only the USB converter's type asks for a speed a PC's own port lacks.
constexpr char kOtherSpeedChoice[] =
    "choose the RTS or CTS converter type (38400 Bd), or the port of a USB MIDI converter";

std::string SpeedName(int32_t speed) {
  const std::string bd = std::to_string(speed) + " Bd";
  return speed == kMidiSpeed ? "MIDI's " + bd : bd;
}

// The line for a port that cannot make the speed asked for, or says it runs
// at another: every byte would arrive as another one.
std::string SpeedLine(const std::string& path, const SerialLink::OpenFailure& failure) {
  const std::string asked = SpeedName(failure.asked_speed);
  if (failure.cause == OpenCause::SpeedRounded) {
    return " " + path + ": asked for " + asked + ", the port runs at " +
           std::to_string(failure.port_speed) + " Bd and every byte would be wrong; " +
           kOtherSpeedChoice + " ";
  }
  return " " + path + ": this port cannot run at " + asked + "; " + kOtherSpeedChoice + " ";
}

const char* WordsFor(OpenCause cause, PortSystem system) {
  for (const CauseWords& w : kCauseWords) {
    if (w.cause == cause) return system == PortSystem::Windows ? w.windows : w.posix;
  }
  return nullptr;
}

}  // namespace

std::string PortFailureLine(const std::string& path, const SerialLink::OpenFailure& failure,
                            const DeviceGroup& group, PortSystem system) {
  if (failure.cause == OpenCause::SpeedNotSupported || failure.cause == OpenCause::SpeedRounded) {
    return SpeedLine(path, failure);
  }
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
