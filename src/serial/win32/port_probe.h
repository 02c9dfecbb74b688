#pragma once

#include <map>
#include <string>
#include <vector>

#include "serial/port_choice.h"

namespace telvano {

// The COM ports present on this computer, for the port list: the names in
// the system's serial map (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, which holds
// exactly the ports there now, free or in use), each described by its
// friendly name from the device manager ("USB Serial Port") where it has one.
// It only looks: no port is opened.
std::vector<PortChoice> ListPortChoices();

// The list from the serial map's names and the friendly names by port name:
// by number (COM2 before COM10), each once, the port's own "(COM3)" left out
// of its description.
std::vector<PortChoice> ComPortChoices(std::vector<std::string> names,
                                       const std::map<std::string, std::string>& friendlyNames);

}  // namespace telvano
