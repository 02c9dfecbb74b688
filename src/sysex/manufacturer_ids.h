#pragma once

#include <cstdint>
#include <string>

namespace telvano {

// A SysEx manufacturer ID as it stands after F0: one byte, or 00 and two more
// bytes for the extended IDs.
struct ManufacturerId {
  uint8_t bytes[3] = {};
  uint8_t length = 0;  // 1 or 3; 0 for none

  bool operator==(const ManufacturerId& other) const;
};

// The registered name of the manufacturer, or nullptr when the table does not
// know the ID. The table holds the IDs of the published MIDI manufacturer list
// that synthesizer owners are likely to meet; an ID missing from it is shown
// as unknown rather than guessed.
const char* ManufacturerName(const ManufacturerId& id);

// How the log names a manufacturer: "Roland 41h", "Access Music 00 20 33h",
// "unknown 7Dh".
std::string ManufacturerLabel(const ManufacturerId& id);

}  // namespace telvano
