#include "files/port_name.h"

std::string PortNameTooLongLine(const std::string& name) {
  return " Port name too long: " + std::to_string(name.size()) + " characters, at most " +
         std::to_string(kMaxPortNameLength) + " ";
}
