#pragma once

#include <cstdint>
#include <functional>

#include "serial/serial_link.h"

namespace telvano {

// The kinds of MIDI-to-serial converter the tool can drive. They differ in
// speed and in how they use RTS and CTS; every other line setting is the one
// open_port makes. What each one is and does is its row of kConverterTable
// (converter_table.h); the steps below follow the row.
enum class ConverterType {
  VirtualCom,    // USB converter seen as a serial port, native MIDI speed
  CtsHandshake,  // RS-232, holds CTS off while its buffer is full
  RtsHandshake,  // RS-232, speed follows RTS: off 38400 Bd (read), on 19200 Bd (write)
};

// Speeds the converters work at.
inline constexpr int32_t kMidiSpeed = 31250;
inline constexpr int32_t kConverterReadSpeed = 38400;
inline constexpr int32_t kRtsConverterWriteSpeed = 19200;

// The speed the port is opened with for this type.
int32_t OpeningSpeed(ConverterType type);

// Right after a successful open_port: puts the line in its reading state
// (RTS off for every type, CTS flow only for CtsHandshake). False when the
// port did not take all of it (set_line), RTS included.
bool ApplyReceiveLine(SerialLink& link, ConverterType type);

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

}  // namespace telvano
