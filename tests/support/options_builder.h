#pragma once

#include <string>

#include "transfer/transfer_options.h"

namespace telvano {

// The window's two converter controls as the options (or the settings) hold
// them: CheckBox1 ticked (`usb`) and RadioGroup1's item (`rts`: RTS, else
// CTS), which is kept while the box is ticked.
template <typename Choices>
void SetWindowConverter(Choices& o, bool usb, bool rts) {
  o.rs232Handshake = rts ? ConverterType::RtsHandshake : ConverterType::CtsHandshake;
  o.converter = usb ? ConverterType::VirtualCom : o.rs232Handshake;
}
template <typename Choices>
bool UsbChosen(const Choices& o) {
  return o.converter == ConverterType::VirtualCom;
}
template <typename Choices>
bool RtsKept(const Choices& o) {
  return o.rs232Handshake == ConverterType::RtsHandshake;
}

// The user's choices in one line, for tables of cases.
inline TransferOptions MakeOptions(bool multi, bool virtualCom, bool rts, std::string port) {
  TransferOptions o;
  o.multiBlocks = multi;
  SetWindowConverter(o, virtualCom, rts);
  o.portName = std::move(port);
  return o;
}

}  // namespace telvano
