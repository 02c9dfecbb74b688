#pragma once

#include <array>

namespace telvano {

// The help text of the about window, one entry per line. The blank lines are
// a single blank; lines 6 to 8 end with one. What it says about the checks
// follows sysex/sysex_summary.h and transfer/write_check.h, and the files it
// names are those of files/settings_file.h and preferences_file.h.
inline constexpr std::array<const char*, 11> kHelpLines = {
    "This program is designed to read and write SysEx MIDI bulk memory dump data of MIDI "
    "synthesizers. After each dump, and each file it opens, it counts the bytes and blocks, "
    "names the manufacturers, reports blocks cut short and checks the checksums of Roland and "
    "Yamaha dumps; other formats and the device identifier are not checked. Before writing, it "
    "asks first when the data does not look like SysEx or a checksum is wrong. If the "
    "synthesizer sends data as a sequence of SysEx blocks, please select the 'multi blocks' "
    "option first.",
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
    "The port and the options are stored in the file ~/.config/telvano/TELVANO.ini (or "
    "$XDG_CONFIG_HOME/telvano/TELVANO.ini when XDG_CONFIG_HOME is set), written on Exit; a "
    "TELVANO.ini in the folder the program starts in is used instead when there is one.",
    "The folder the file dialogs used last, the pause after each block and the text last sent "
    "with Send test are kept in preferences.ini, beside it.",
};

}  // namespace telvano
