#include "serial/converter.h"

namespace telvano {

namespace {
constexpr bool kRtsOff = false;
constexpr bool kRtsOn = true;
constexpr bool kCtsFlowOff = false;
constexpr bool kCtsFlowOn = true;
}  // namespace

int32_t OpeningSpeed(ConverterType type) {
  return type == ConverterType::VirtualCom ? kMidiSpeed : kConverterReadSpeed;
}

// A port that refuses a line change is still the port the user chose, and
// the transfer will show it; the opening's result is only passed on, for the
// owner to say so.
bool ApplyReceiveLine(SerialLink& link, ConverterType type) {
  switch (type) {
    case ConverterType::VirtualCom:
      return link.set_line(kMidiSpeed, kRtsOff, kCtsFlowOff);
    case ConverterType::CtsHandshake:
      return link.set_line(kConverterReadSpeed, kRtsOff, kCtsFlowOn);
    case ConverterType::RtsHandshake:
      return link.set_line(kConverterReadSpeed, kRtsOff, kCtsFlowOff);
  }
  return false;
}

void EnterWriteLine(SerialLink& link, ConverterType type,
                    const std::function<void(int)>& sleepMs) {
  if (type != ConverterType::RtsHandshake) return;
  link.set_line(kRtsConverterWriteSpeed, kRtsOn, kCtsFlowOff);
  sleepMs(300);
}

void LeaveWriteLine(SerialLink& link, ConverterType type,
                    const std::function<void(int)>& sleepMs) {
  switch (type) {
    case ConverterType::RtsHandshake:
      sleepMs(200);
      link.set_line(kConverterReadSpeed, kRtsOff, kCtsFlowOff);
      sleepMs(300);
      break;
    case ConverterType::CtsHandshake:
      link.set_line(kConverterReadSpeed, kRtsOff, kCtsFlowOn);
      break;
    case ConverterType::VirtualCom:
      break;
  }
}

}  // namespace telvano
