#include "cli/cli_commands.h"
#include "cli/duration_text.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"
#include "commands/sysex_file_commands.h"
#include "commands/memory_write_command.h"

namespace telvano {

int RunWrite(const CliRequest& request, const TransferOptions& options) {
  const std::string& path = request.files.front();
  RunFacts facts;
  PortSession run(request, options);
  CliFrontEnd& front = run.frontEnd();
  if (!run.open()) return OpenFailedStatus(run);
  bool refused = false;
  if (!run.interrupted() && run.state().PortOpen) {
    facts.fileFailed = !LoadSysExFile(run.ctx(), path).ok();
    if (!facts.fileFailed) {
      // The window asks before it writes doubtful data; here --yes answers.
      front.setAnswer([&](Question question, const std::string& text) {
        if (question == Question::WriteDoubtfulData && !request.yes) {
          refused = true;
          front.message(text);
        }
        return request.yes;
      });
      WriteToMemory(run.ctx());
      // A write that makes no progress (a peer that does not read, a
      // converter that holds the line) ends after --timeout; the pause after
      // a block is no lack of progress.
      const auto stallLimit = SendTimeout(request) + std::chrono::milliseconds(request.pauseMs);
      run.serveWhile([&] {
        if (PortSession::Clock::now() - front.lastProgress() >= stallLimit) {
          facts.notSent = true;
          return false;
        }
        return run.state().WriteRunning;
      });
      if (facts.notSent) {
        front.message("No byte left the computer for " +
                      DurationText(SendTimeoutSeconds(request)) + ": the write gives up.");
      }
      if (run.interrupted() || facts.notSent) StopWrite(run.ctx());
      // The last block's SendDone, which ends the write, has come.
      if (!facts.notSent) run.rest(kRestBeforeCloseMs);
    }
  }
  if (refused) {
    front.message("Nothing written: the data looks doubtful (--yes writes it anyway).");
    facts.doubtful = true;
  }
  facts.interrupted = run.interrupted();
  facts.linkLost = run.linkLost();
  const bool completed = front.writeOutcome() && front.writeOutcome()->completed();
  // A write that neither completed nor was stopped for a reason of its own
  // ended with the port.
  if (!facts.fileFailed && !refused && !facts.interrupted && !facts.notSent && !completed) {
    facts.linkLost = true;
  }
  return ExitStatusFor(facts);
}

}  // namespace telvano
