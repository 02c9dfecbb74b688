#pragma once

namespace telvano::synth_sim {

// SIGINT and SIGTERM become a readable descriptor, so the main loop's poll
// wakes on them and the simulator ends cleanly, its last report printed.
// SIGPIPE is ignored: a reader of the reports going away is no reason to die
// mid-write. Returns the descriptor, or -1.
int install_quit_signals();

}  // namespace telvano::synth_sim
