/*
 * Shows traffic until the run is stopped: the condition served is constant, so only an interrupt
 * or a closed port ends the wait.
 */
#include "cli/cli_commands.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"

namespace telvano {

int RunMonitor(const CliRequest& request, const TransferOptions& options) {
  RunFacts facts;
  PortSession run(request, options);
  run.frontEnd().setMonitor(true);
  if (!run.open()) return OpenFailedStatus(run);
  run.serveWhile([] { return true; });
  facts.interrupted = run.interrupted();
  facts.linkLost = run.linkLost();
  return ExitStatusFor(facts);
}

}  // namespace telvano
