/*
 * Turns the arguments into options and runs the simulator, whose result becomes the exit code. A
 * parse error is checked before help and exits with 2.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "simulator.h"
#include "synth_sim/core/options.h"

using namespace telvano;

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto parsed = synth_sim::parse_options(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "synth-sim: %s (see --help)\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(synth_sim::usage_text().c_str(), stdout);
    return 0;
  }
  return synth_sim::run_simulator(parsed.options);
}
