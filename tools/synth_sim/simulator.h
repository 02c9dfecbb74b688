#pragma once

#include "synth_sim/core/options.h"

namespace telvano::synth_sim {

// Runs the simulated synthesizer until it is told to quit; the exit status.
int run_simulator(const Options& options);

}  // namespace telvano::synth_sim
