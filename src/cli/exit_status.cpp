/*
 * Tests the facts in order of precedence and returns at the first that holds: interrupted with
 * fileFailed gives 130, not 6.
 */
#include "cli/exit_status.h"

namespace telvano {

int ExitStatusFor(const RunFacts& facts) {
  if (facts.portFailed) return kExitPortFailed;
  if (facts.interrupted) return kExitInterrupted;
  if (facts.linkLost) return kExitLinkLost;
  if (facts.overloaded) return kExitOverloaded;
  if (facts.differs) return kExitDiffers;
  if (facts.fileFailed) return kExitFileFailed;
  if (facts.notSent) return kExitNotSent;
  if (facts.timedOut) return kExitTimedOut;
  if (facts.doubtful) return kExitDoubtful;
  return kExitDone;
}

}  // namespace telvano
