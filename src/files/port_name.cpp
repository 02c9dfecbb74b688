/*
 * Words the refusal of an overlong port name; the length shown counts bytes, not letters.
 */
#include "files/port_name.h"

namespace telvano {

std::string PortNameTooLongLine(const std::string& name) {
  return " Port name too long: " + std::to_string(name.size()) + " characters, at most " +
         std::to_string(kMaxPortNameLength) + " ";
}

}  // namespace telvano
