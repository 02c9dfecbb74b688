#include "commands/window_ops.h"

#include "commands/converter_controls.h"

namespace telvano {

Control ControlOf(Command command) {
  switch (command) {
    case Command::SendTest: return Control::Button_Send;
    case Command::SaveDump: return Control::Button1;
    case Command::MemoryDump: return Control::Button2;
    case Command::LoadFile: return Control::Bt_Load;
    case Command::WriteToMemory: return Control::Bt_Store;
    case Command::PortCommand: return Control::Button_Open;
  }
  return Control::Button_Open;
}

const char* PortCommandCaption(PortCommandOffer offer) {
  switch (offer) {
    case PortCommandOffer::Open: return "Open";
    case PortCommandOffer::Close: return "Close";
    case PortCommandOffer::StopDump: return "STOP !";
  }
  return "Open";
}

void WindowOps::commandsAvailableWithPortCommand() {
  for (Control control : kCommandControls) {
    // Button_Open comes back in its place among the seven: before the
    // multi-block box, which is a choice rather than a command.
    if (control == Control::CheckBox2) setEnabled(Control::Button_Open, true);
    setEnabled(control, true);
  }
}

void WindowOps::commandAvailable(Command command, bool available) {
  setEnabled(ControlOf(command), available);
}

void WindowOps::portCommandOffers(PortCommandOffer offer) {
  setText(Control::Button_Open, PortCommandCaption(offer));
}

void WindowOps::portShown(bool open, ConverterType converter) {
  if (open) {
    ShowOpenConverter(*this, converter);
    setText(Control::Button_Open, PortCommandCaption(PortCommandOffer::Close));
    setPortLamp(true);
    setText(Control::Label9, " Open");
  } else {
    setText(Control::Button_Open, PortCommandCaption(PortCommandOffer::Open));
    setPortLamp(false);
    setText(Control::Label9, " Closed");
  }
  // The port and the converter are chosen while the port is closed; the
  // handshake only while an RS-232 converter is.
  setEnabled(Control::ComboBox1, !open);
  setEnabled(Control::CheckBox1, !open);
  setEnabled(Control::RadioGroup1, !open && IsRadioGroupConverter(converter));
}

void WindowOps::statusShown(const std::string& text) {
  setText(Control::Label4, text.empty() ? kLabel4Blank : text);
}

}  // namespace telvano
