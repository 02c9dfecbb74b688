#pragma once

#include <string>
#include <vector>

#include "serial/port_choice.h"

// "telvano-cli ports": the window's port list, one port a line, its name and,
// after a tab, its description when it has one.
std::string PortListText(const std::vector<PortChoice>& ports);
// The same as a JSON array of {"name": ..., "description": ...}, for scripts.
std::string PortListJson(const std::vector<PortChoice>& ports);
