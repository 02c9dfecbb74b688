/*
 * The handler only writes a byte to a pipe, which is allowed inside a signal handler, and the
 * caller polls the read end.
 */
#include "quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace telvano::synth_sim {
namespace {

int g_write_end = -1;

void on_quit_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto n = write(g_write_end, &byte, 1);
}

}  // namespace

int install_quit_signals() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  // Set before the handlers are installed, so the first signal already finds the pipe.
  g_write_end = ends[1];
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return ends[0];
}

}  // namespace telvano::synth_sim
