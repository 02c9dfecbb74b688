#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "serial/converter.h"

namespace telvano {

// One row per converter type: everything the product knows about a type
// lives here, and every reader (the window's controls, the settings file,
// the command line and its help, the line steps) takes it from the row. A new
// type is a new row; the documents that list the keys are checked against the
// table by the tests.

// One state of the line as set_line takes it.
struct ConverterLine {
  int32_t speed = 0;
  bool rtsOn = false;
  bool ctsFlow = false;

  constexpr bool operator==(const ConverterLine&) const = default;
};

// Where the window offers the type. The RS-232 converters are the items of
// RadioGroup1; CheckBox1 ("virtual  (USB)"), ticked, stands in for the radio
// group's choice, which is kept meanwhile (see TransferOptions).
enum class ConverterControl { RadioGroup1Item, CheckBox1 };

struct ConverterRow {
  ConverterType type;
  // What telvano-cli's -c takes.
  const char* key;
  // What -c's help and the manual page say of it after the key.
  const char* helpText;

  // The window.
  ConverterControl control;
  // The control's text: RadioGroup1's item, or CheckBox1's.
  const char* controlText;
  // Label1 once the type is chosen, blanks included.
  const char* label;
  // Label1 once its port has opened; nullptr leaves it as it was.
  const char* openLabel;

  // The settings file's flags byte: the bits that name this type. A
  // CheckBox1 type's bits come on top of the kept RS-232 type's bits.
  uint8_t settingsBits;

  // The line steps (converter.h): the speed open_port is given, the line
  // right after opening and after a write ...
  int32_t openingSpeed;
  ConverterLine reading;
  // ... before a write's first block: when `switchesForWrite`, the line is
  // set to `writing`, then the converter gets `settleBeforeWriteMs`;
  bool switchesForWrite;
  ConverterLine writing;
  int settleBeforeWriteMs;
  // ... after a write's last block has left: when `restoresAfterWrite`, it
  // waits `drainAfterWriteMs` (for the converter to pass its last bytes on),
  // sets `reading` again and waits `settleAfterWriteMs`.
  bool restoresAfterWrite;
  int drainAfterWriteMs;
  int settleAfterWriteMs;
  // The converter switches its speed by RTS alone: a port that refuses the
  // RTS line is worth a word at the opening.
  bool needsRtsLine;
};

inline constexpr std::array<ConverterRow, 3> kConverterTable = {{
    {ConverterType::CtsHandshake, "cts", "RS-232 with CTS handshake, 38400 Bd",
     ConverterControl::RadioGroup1Item, "CTS", "CTS  handshake      38400 Bd", nullptr,
     /*settingsBits=*/0x00,
     kConverterReadSpeed, {kConverterReadSpeed, false, true},
     false, {kConverterReadSpeed, false, true}, 0,
     true, 0, 0,
     false},
    {ConverterType::RtsHandshake, "rts", "RS-232 whose speed follows RTS, 38400 Bd read, 19200 Bd write",
     ConverterControl::RadioGroup1Item, "RTS", "RTS  handshake   38400/19200 Bd", nullptr,
     /*settingsBits=*/0x01,
     kConverterReadSpeed, {kConverterReadSpeed, false, false},
     true, {kRtsConverterWriteSpeed, true, false}, 300,
     true, 200, 300,
     true},
    {ConverterType::VirtualCom, "usb", "a USB converter as a virtual serial port, 31250 Bd",
     ConverterControl::CheckBox1, "virtual  (USB)", "Virtual COM  -  MIDI  31250 Bd",
     "Virtual COM  -  MIDI 31250 Bd",
     /*settingsBits=*/0x02,
     kMidiSpeed, {kMidiSpeed, false, false},
     false, {kMidiSpeed, false, false}, 0,
     false, 0, 0,
     false},
}};

// The row of a type; every type has one (the table test checks it).
constexpr const ConverterRow& ConverterRowOf(ConverterType type) {
  for (const ConverterRow& row : kConverterTable) {
    if (row.type == type) return row;
  }
  return kConverterTable.front();
}

// The row CheckBox1 stands for.
constexpr const ConverterRow& CheckBox1Converter() {
  for (const ConverterRow& row : kConverterTable) {
    if (row.control == ConverterControl::CheckBox1) return row;
  }
  return kConverterTable.back();
}

// Whether a type is one of RadioGroup1's (RS-232) items.
constexpr bool IsRadioGroupConverter(ConverterType type) {
  return ConverterRowOf(type).control == ConverterControl::RadioGroup1Item;
}

// The type a command line names; nullptr for a key of none.
const ConverterRow* ConverterRowByKey(std::string_view key);

// The row of RadioGroup1's item `index`. An index that names no item ("no
// item chosen", -1) counts as the last item, as the window always did.
const ConverterRow& ConverterRowOfRadioItem(int index);
// The item index of a RadioGroup1 type; -1 for CheckBox1's.
int RadioItemOf(ConverterType type);

// The type nothing chose: RadioGroup1's first item, the window's design.
inline constexpr ConverterType kDefaultConverter = ConverterType::CtsHandshake;

// Every bit of the settings flags that names a converter; no other bit is
// looked at for it.
constexpr uint8_t ConverterSettingsMask() {
  uint8_t mask = 0;
  for (const ConverterRow& row : kConverterTable) mask |= row.settingsBits;
  return mask;
}

// The keys in table order, joined by `separator` ("cts, rts, usb").
std::string ConverterKeys(std::string_view separator);

}  // namespace telvano
