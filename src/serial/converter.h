#pragma once

#include <cstdint>
#include <functional>

#include "serial/serial_link.h"
#include "transfer/window_ops.h"

// The three kinds of MIDI-to-serial converter the tool can drive. They differ
// in speed and in how they use RTS and CTS; every other line setting is the
// one open_port makes.
enum class ConverterType {
  VirtualCom,    // USB converter seen as a serial port, native MIDI speed
  CtsHandshake,  // RS-232, holds CTS off while its buffer is full
  RtsHandshake,  // RS-232, speed follows RTS: off 38400 Bd (read), on 19200 Bd (write)
};

// Speeds the converters work at.
inline constexpr int32_t kMidiSpeed = 31250;
inline constexpr int32_t kConverterReadSpeed = 38400;
inline constexpr int32_t kRtsConverterWriteSpeed = 19200;

// What Label1 shows for the chosen converter, blanks included.
inline constexpr const char* kLabelCtsHandshake = "CTS  handshake      38400 Bd";
inline constexpr const char* kLabelRtsHandshake = "RTS  handshake   38400/19200 Bd";
// Shown when CheckBox1 is clicked to checked (two blanks after "MIDI").
inline constexpr const char* kLabelVirtualComChosen = "Virtual COM  -  MIDI  31250 Bd";
// Shown once a virtual COM port has opened (one blank after "MIDI").
inline constexpr const char* kLabelVirtualComOpen = "Virtual COM  -  MIDI 31250 Bd";

// The type chosen by CheckBox1 and RadioGroup1, worked out afresh each time:
// checked box -> VirtualCom; else item 0 -> CtsHandshake; any other index,
// "nothing chosen" included -> RtsHandshake.
ConverterType SelectedConverterType(WindowOps& window);

// The speed the port is opened with for this type.
int32_t OpeningSpeed(ConverterType type);

// Right after a successful open_port, on the UI thread: puts the line in its
// reading state (RTS off for every type, CTS flow only for CtsHandshake). For
// VirtualCom it also disables RadioGroup1 and names the open port in Label1.
void ApplyReceiveLine(SerialLink& link, ConverterType type, WindowOps& window);

// Before the first block of a memory write. The RTS converter needs its write
// speed and 300 ms to switch over; the others need nothing.
void EnterWriteLine(SerialLink& link, ConverterType type,
                    const std::function<void(int milliseconds)>& sleepMs);

// After the last block of a memory write has left (inside its SendDone, on the
// worker thread). The RTS converter gets 200 ms to pass on its last bytes
// before it is switched back, and 300 ms to settle; the CTS line is set again
// as after opening.
void LeaveWriteLine(SerialLink& link, ConverterType type,
                    const std::function<void(int milliseconds)>& sleepMs);
