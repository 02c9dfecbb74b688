// telvano-cli: the command line front end. Everything is in telvano_cli_core.
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/command_line_arguments.h"
#include "cli/standard_streams.h"

using namespace telvano;

int main(int argc, char** argv) {
  PrepareStandardStreams();
  return RunCli(CommandLineArguments(argc, argv));
}
