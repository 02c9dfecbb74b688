/*
 * Passes both environment variables, null when unset, to the two-argument overload.
 */
#include <cstdlib>

#include "files/settings_file.h"

namespace telvano {

std::string UserConfigDirectory() {
  return UserConfigDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace telvano
