#pragma once

#include "commands/window_ops.h"
#include "serial/converter_table.h"

namespace telvano {

// The converter as the main window shows it: CheckBox1 and RadioGroup1 show
// the type chosen (TransferOptions), Label1 names it.

// What Label1 shows for each converter, blanks included: the texts are the
// table's (converter_table.h); these names are for the window's design and
// the tests.
inline constexpr const char* kLabelCtsHandshake = ConverterRowOf(ConverterType::CtsHandshake).label;
inline constexpr const char* kLabelRtsHandshake = ConverterRowOf(ConverterType::RtsHandshake).label;
// Shown when CheckBox1 is clicked to checked (two blanks after "MIDI").
inline constexpr const char* kLabelVirtualComChosen = ConverterRowOf(ConverterType::VirtualCom).label;
// Shown once a virtual COM port has opened (one blank after "MIDI").
inline constexpr const char* kLabelVirtualComOpen =
    ConverterRowOf(ConverterType::VirtualCom).openLabel;

// Right after a successful open_port: for CheckBox1's converter, disables
// RadioGroup1 (the port's converter is fixed while it is open); a row with an
// open label names the open port with it in Label1.
void ShowOpenConverter(WindowOps& window, ConverterType type);

}  // namespace telvano
