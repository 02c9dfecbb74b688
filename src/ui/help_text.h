#pragma once

#include <array>

// The help text of the about window, one entry per line. The blank lines are
// a single blank; lines 6 to 8 end with one.
inline constexpr std::array<const char*, 10> kHelpLines = {
    "This program is designed to read and write SysEx MIDI bulk memory dump data of MIDI "
    "synthesizers. It does not check the device identifier and checksum. If the synthesizer "
    "sends data as a sequence of SysEx blocks, please select the 'multi blocks' option first.",
    "The program saves these blocks to a single file.",
    " ",
    "For communication with a synthesizer a hardware converter is required.",
    "This program supports three types of converters:",
    "1. MIDI / RS232 converter with handshake on RTS line (RTS switches baud rate: 38400 Bd - "
    "read from synthesizer, 19200 Bd - write to synthesizer) ",
    "2. MIDI / RS232 converter with handshake on CTS line (CTS pauses the PC transmission when "
    "the converter buffer is full) - 38400 Bd ",
    "3. MIDI to USB Virtual COM converter, working at native MIDI speed of 31250 Bd. ",
    " ",
    "The COM number and the options are stored in the TELVANO.INI file.",
};
