#pragma once

#include <string>
#include <vector>

namespace telvano {

// The program's arguments as UTF-8, the program's name first. On Linux that
// is argv as it came; on Windows argv is in the code page, which loses every
// letter outside it, so the arguments are taken from the wide command line.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace telvano
