#pragma once

#include <string>
#include <vector>

#include "synths/synth_table.h"

namespace telvano {

// The user's own instruments: this file in the settings folder (beside
// TELVANO.ini), in the form of the built-in table.
inline constexpr const char* kUserSynthFileName = "synths.txt";

// Where the user's file is looked for: `configDirectory`/synths.txt; empty
// when there is no settings folder.
std::string UserSynthFilePath(const std::string& configDirectory);

// The built-in table, then the entries of the user's file (when there is
// one) added or put in the place of the built-in ones of the same key.
// `problems` gets one line for each refused line or entry, and for a user's
// file that exists but cannot be read; what could be read still loads.
SynthTable LoadSynthTable(const std::string& configDirectory, std::vector<std::string>& problems);

}  // namespace telvano
