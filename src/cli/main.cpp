// telvano-cli: the command line front end. Everything is in telvano_cli_core.
#include <string>
#include <vector>

#include "cli/cli_runner.h"

int main(int argc, char** argv) {
  return RunCli(std::vector<std::string>(argv, argv + argc));
}
