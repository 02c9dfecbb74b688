#pragma once

#include "serial/converter.h"
#include "commands/window_ops.h"

namespace telvano {

// The converter as the main window shows it: CheckBox1 and RadioGroup1 show
// the type chosen (TransferOptions), Label1 names it.

// What Label1 shows for the chosen converter, blanks included.
inline constexpr const char* kLabelCtsHandshake = "CTS  handshake      38400 Bd";
inline constexpr const char* kLabelRtsHandshake = "RTS  handshake   38400/19200 Bd";
// Shown when CheckBox1 is clicked to checked (two blanks after "MIDI").
inline constexpr const char* kLabelVirtualComChosen = "Virtual COM  -  MIDI  31250 Bd";
// Shown once a virtual COM port has opened (one blank after "MIDI").
inline constexpr const char* kLabelVirtualComOpen = "Virtual COM  -  MIDI 31250 Bd";

// Right after a successful open_port: for VirtualCom, disables RadioGroup1
// and names the open port in Label1.
void ShowOpenConverter(WindowOps& window, ConverterType type);

}  // namespace telvano
