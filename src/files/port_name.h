#pragma once

#include <string>

#include "transfer/transfer_state.h"

// A port name is used whole or not at all: a name cut to PortName's capacity
// would open another device, or none, without saying why.
inline bool PortNameFits(const std::string& name) { return name.size() <= PortNameCapacity; }

// The line that follows " Port opening error ! " when the typed name is too
// long to be used.
std::string PortNameTooLongLine(const std::string& name);
