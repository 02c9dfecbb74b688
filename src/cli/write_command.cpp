#include "cli/cli_commands.h"
#include "cli/duration_text.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"
#include "commands/file_failure_text.h"
#include "commands/memory_write_command.h"
#include "commands/sysex_file_commands.h"
#include "files/output_path.h"

namespace telvano {

namespace {

// The verdict of the check after the write, as the run's facts; a memory
// that differs keeps the synthesizer's answer beside the file written, for
// the user to look at.
void JudgeVerify(CliFrontEnd& front, const std::string& path, RunFacts& facts) {
  const std::optional<VerifyOutcome>& verdict = front.verifyOutcome();
  if (!verdict) {
    // The write completed, but the port went before its check could run.
    if (!facts.interrupted && !facts.linkLost) {
      front.message("The write went out but could not be verified.");
      facts.timedOut = true;
    }
    return;
  }
  switch (verdict->end) {
    case VerifyOutcome::End::Verified: return;
    case VerifyOutcome::End::Differs: {
      facts.differs = true;
      std::string savedAt;
      const FileResult kept = SaveBeside(path, "verify", front.verifyAnswer(), savedAt);
      if (kept.ok()) {
        front.message("The synthesizer's answer is kept in " + savedAt + ".");
      } else {
        front.message("The synthesizer's answer could not be kept: " +
                      TrimmedLine(FileFailureLine(kept)));
      }
      front.message(
          "A slower pace (--chunk 16 --chunk-delay 80, --pause) helps an instrument whose "
          "buffer overflowed; every block differing may mean its memory protect is on.");
      return;
    }
    case VerifyOutcome::End::NoAnswer:
    case VerifyOutcome::End::NotAsked:
      front.message("The write went out and could not be verified.");
      facts.timedOut = true;
      return;
    case VerifyOutcome::End::Abandoned:
      if (!facts.interrupted) facts.linkLost = true;
      return;
  }
}

}  // namespace

int RunWrite(const CliRequest& request, const TransferOptions& options,
             const std::vector<uint8_t>& verifyRequest) {
  const std::string& path = request.files.front();
  RunFacts facts;
  PortSession run(request, options);
  CliFrontEnd& front = run.frontEnd();
  if (!run.open()) return OpenFailedStatus(run);
  bool refused = false;
  bool completed = false;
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
      VerifyRequest verify;
      verify.request = verifyRequest;
      verify.timeoutMs = static_cast<int>(SendTimeoutSeconds(request) * 1000);
      if (request.verify) front.setIncomingShown(false);
      WriteToMemory(run.ctx(), request.verify ? &verify : nullptr);
      // A write that makes no progress (a peer that does not read, a
      // converter that holds the line) ends after --timeout; the waits of
      // its pace are no lack of progress.
      const auto stallLimit =
          SendTimeout(request) +
          std::chrono::milliseconds(std::max(options.pauseAfterBlockMs, options.chunkDelayMs));
      run.serveWhile([&] {
        if (PortSession::Clock::now() - front.lastProgress() >= stallLimit) {
          facts.notSent = true;
          return false;
        }
        return run.state().Write.running;
      });
      if (facts.notSent) {
        front.message("No byte left the computer for " +
                      DurationText(SendTimeoutSeconds(request)) + ": the write gives up.");
      }
      if (run.interrupted() || facts.notSent) StopWrite(run.ctx());
      completed = front.writeOutcome() && front.writeOutcome()->completed();
      // The check runs by itself once the line is put back: the settling,
      // the request, the answer (its silence bounded by --timeout).
      if (completed && request.verify) {
        // An interrupt leaves it to the port's closing, which abandons it.
        run.serveWhile([&] { return !front.verifyOutcome() && run.state().Verify.running(); });
      }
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
  // A write that neither completed nor was stopped for a reason of its own
  // ended with the port.
  if (!facts.fileFailed && !refused && !facts.interrupted && !facts.notSent && !completed) {
    facts.linkLost = true;
  }
  if (completed && request.verify) JudgeVerify(front, path, facts);
  return ExitStatusFor(facts);
}

}  // namespace telvano
