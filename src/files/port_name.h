#pragma once

#include <string>

#include "serial/device_path.h"

namespace telvano {

// A port name is used whole or not at all: a name cut to the engine's limit
// would open another device, or none, without saying why.
inline bool PortNameFits(const std::string& name) { return name.size() <= kMaxPortNameLength; }

// The line that follows " Port opening error ! " when the typed name is too
// long to be used.
std::string PortNameTooLongLine(const std::string& name);

}  // namespace telvano
