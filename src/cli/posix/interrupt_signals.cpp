#include "cli/interrupt_signals.h"

#include <signal.h>
#include <unistd.h>

#include <stdexcept>

#include "cli/posix/nonblocking_pipe.h"

namespace telvano {

namespace {

volatile sig_atomic_t g_interrupted = 0;
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
  g_interrupted = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
}

}  // namespace

InterruptSignals::InterruptSignals() {
  if (g_pipe[0] < 0 && !OpenNonBlockingPipe(g_pipe)) {
    throw std::runtime_error("no pipe for the signals");
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write blocked on standard output returns with EINTR,
  // so a signal ends a run whose reader stopped reading.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A terminal or an ssh session that closes: the same orderly end, or a
  // chord would be left sounding and a dump lost.
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool InterruptSignals::interrupted() const { return g_interrupted != 0; }

std::intptr_t InterruptSignals::fd() const { return g_pipe[0]; }

}  // namespace telvano
