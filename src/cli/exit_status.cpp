#include "cli/exit_status.h"

int ExitStatusFor(const RunFacts& facts) {
  if (facts.portFailed) return kExitPortFailed;
  if (facts.interrupted) return kExitInterrupted;
  if (facts.linkLost) return kExitLinkLost;
  if (facts.fileFailed) return kExitFileFailed;
  if (facts.nothingArrived) return kExitNothingArrived;
  if (facts.doubtful) return kExitDoubtful;
  return kExitDone;
}
