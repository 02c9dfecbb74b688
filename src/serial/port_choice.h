#pragma once

#include <string>

namespace telvano {

// One entry of the port list: the name the engine opens and the settings
// keep (a bare device name such as "ttyUSB0", or a stable link such as
// "/dev/serial/by-id/usb-FTDI_..."), and a few words that say what is behind
// it when the name alone does not ("ttyUSB0, MIDI Cable"); often empty.
struct PortChoice {
  std::string name;
  std::string description;

  bool operator==(const PortChoice&) const = default;
};

}  // namespace telvano
