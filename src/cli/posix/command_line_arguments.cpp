/*
 * Copies argv as it stands, program name included, into strings.
 */
#include "cli/command_line_arguments.h"

namespace telvano {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace telvano
