/*
 * Runs a dump from request to exit status. DumpRequest turns the typed or filed request into
 * bytes; RunDump checks the output path, opens the port and hands those bytes to CaptureAnswer,
 * which arms the capture, sends them and serves the loop until an outcome, silence, an interrupt
 * or a lost link. DeliverDump then writes the captured bytes, falling back on KeepUnsavedDump.
 * What happens on the way is gathered in one RunFacts, from which the exit status is chosen at the
 * end.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <span>

#include "cli/cli_commands.h"
#include "cli/duration_text.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"
#include "cli/standard_streams.h"
#include "cli/synth_choice.h"
#include "cli/typed_sysex_check.h"
#include "commands/dump_commands.h"
#include "commands/file_failure_text.h"
#include "commands/sysex_file_commands.h"
#include "files/output_path.h"
#include "sysex/hex_bytes.h"
#include "sysex/sysex_bytes.h"
#include "commands/test_command.h"

namespace telvano {

namespace {

// A request file is a message or a few, not a dump.
constexpr std::size_t kMaxRequestFileBytes = 4096;

// Keeps a dump that could not be saved where asked, and says where it went.
void KeepUnsavedDump(CliFrontEnd& front, std::span<const uint8_t> dump, const std::string& path) {
  std::string savedAt;
  const FileResult kept = SavePartialDump(path, dump, savedAt);
  if (kept.ok()) {
    front.message("The dump (" + std::to_string(dump.size()) + " bytes) is kept in " + savedAt +
                  ".");
  } else {
    front.message("The dump could not be kept anywhere either: " +
                  TrimmedLine(FileFailureLine(kept)));
  }
}

// The dump to standard output, or to the file of -o; a save that fails keeps
// the bytes in a file beside it. True when it was written where asked.
bool DeliverDump(PortSession& run, const CliRequest& request, std::span<const uint8_t> dump) {
  CliFrontEnd& front = run.frontEnd();
  if (request.output == "-") {
    // After an interrupt the complete blocks still go out, to a reader that
    // takes them.
    const std::intptr_t interruptFd = run.interrupted() ? -1 : run.interruptFd();
    switch (WriteToStandardOutput(dump.data(), dump.size(), interruptFd)) {
      case OutputWrite::Written:
        front.message("Written to standard output (" + std::to_string(dump.size()) +
                      " bytes).");
        return true;
      case OutputWrite::Failed:
        front.message(std::string("Standard output could not be written: ") +
                      std::strerror(errno));
        break;
      case OutputWrite::Interrupted:
        front.message("Interrupted while standard output was not read.");
        break;
    }
    // Standard output has no path to keep the bytes beside, so a fixed name stands in. The result
    // is false even when the bytes are kept, since they are not where they were asked for.
    KeepUnsavedDump(front, dump, "telvano-dump.syx");
    return false;
  }
  // The answer must be set before SaveDump, which may ask about a file created since RunDump
  // checked the path. Any question other than ReplaceFile gets no, even with --force.
  front.setAnswer([&](Question question, const std::string&) {
    const bool replace = question == Question::ReplaceFile && request.force;
    if (question == Question::ReplaceFile && !replace) {
      front.message(request.output + " appeared during the capture; --force would replace it.");
    }
    return replace;
  });
  // SaveDump works from the context; the span serves only the fallback.
  if (SaveDump(run.ctx(), request.output).ok()) return true;
  KeepUnsavedDump(front, dump, request.output);
  return false;
}

}  // namespace

// Expects a run that open() has accepted and fresh facts. The outcome itself stays in the front
// end, where the caller reads it; an empty `ask` means listening without sending.
void CaptureAnswer(PortSession& run, const std::vector<uint8_t>& ask,
                   std::optional<double> timeoutSeconds, RunFacts& facts,
                   const std::function<void()>& onArmed) {
  CliFrontEnd& front = run.frontEnd();
  std::optional<PortSession::Clock::duration> timeout;
  if (timeoutSeconds) {
    timeout = std::chrono::duration_cast<PortSession::Clock::duration>(
        std::chrono::duration<double>(*timeoutSeconds));
  }
  bool armed = false;
  // The settling wait in open() can end by an interrupt or a lost link; nothing is armed then, and
  // the facts below tell why.
  if (!run.interrupted() && run.state().PortOpen) {
    // Arming comes before sending, so that the first bytes of a quick answer are already captured.
    // onArmed runs in between, when a prompt to start the dump can be followed at once.
    armed = ArmDump(run.ctx());
    if (armed && onArmed) onArmed();
    // The order of the tests matters: the request goes out only once armed, and the port and the
    // interrupt are looked at after the send, so that a link lost or a signal during it is not
    // reported as notSent.
    if (!ask.empty() && armed && !SendSysEx(run.ctx(), ask).sent() && run.state().PortOpen &&
        !run.interrupted()) {
      // No dump answers a request that never went out.
      front.message("The request was not sent: no dump is awaited.");
      facts.notSent = true;
    }
    // --timeout bounds silence anywhere in the dump: before its first byte
    // and inside a block, whose F7 may never come.
    const auto start = PortSession::Clock::now();
    run.serveWhile([&] {
      if (!armed || facts.notSent || front.dumpOutcome()) return false;
      // The later of the two times counts, so progress from before the capture cannot shorten the
      // wait. With a timeout of 2 s and the last byte 5 s after the start, the wait ends at about
      // 7 s, checked once per loop turn.
      const auto lastChange = std::max(start, front.lastProgress());
      if (timeout && PortSession::Clock::now() - lastChange >= *timeout) {
        facts.timedOut = true;
        return false;
      }
      return true;
    });
  }
  facts.interrupted = run.interrupted();
  // Draining must come before CutDumpShort: a block whose last bytes are still being handed over
  // would otherwise be lost.
  if (facts.interrupted) run.drainCapture();
  const bool began = front.progress().bytes > 0;
  // The complete blocks are kept, as when the link is lost.
  if (facts.interrupted || facts.timedOut) CutDumpShort(run.ctx());
  // Read after the drain, during which the link may still fail.
  facts.linkLost = run.linkLost();
  if (facts.timedOut) {
    // timedOut is set only when a timeout was given, so timeoutSeconds holds a value here.
    const std::string lead = began ? "Nothing more arrived within " : "Nothing arrived within ";
    front.message(lead + DurationText(*timeoutSeconds) + ".");
  }
}

// Nullopt means refused, with the exit status in `status`; an empty vector means there is nothing
// to send. `status` is meaningful only on nullopt, as it starts at kExitUsage and keeps that on
// success. A request file takes precedence over typed hex.
std::optional<std::vector<uint8_t>> DumpRequest(const CliRequest& request, int& status) {
  status = kExitUsage;
  std::string text;
  if (request.requestHex) text = *request.requestHex;
  if (request.requestFile) {
    bool tooBig = false;
    const auto bytes = ReadSmallFile(*request.requestFile, kMaxRequestFileBytes, tooBig);
    if (!bytes) {
      // Only the size limit is worded here; any other read failure returns without a message from
      // this function.
      if (tooBig) {
        Say(*request.requestFile + ": not a SysEx request (larger than " +
            std::to_string(kMaxRequestFileBytes) + " bytes)");
      }
      status = kExitFileFailed;
      return std::nullopt;
    }
    if (bytes->empty()) {
      // It shrank to nothing between its measure and its read.
      Say(*request.requestFile + ": the file is empty");
      status = kExitFileFailed;
      return std::nullopt;
    }
    // Raw bytes are turned into hex text, so that both forms go through the same check in
    // SysExOnly.
    if (bytes->front() == kSysExStart) {
      text = HexBytes(bytes->data(), static_cast<int>(bytes->size()));
    } else {
      text.assign(bytes->begin(), bytes->end());
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      // Line ends at the end of the file are gone by now, so a break found here lies inside the
      // request. That is a usage error, not a file failure.
      if (text.find_first_of("\r\n") != std::string::npos) {
        Say(*request.requestFile + ": a request typed in hex stands on one line");
        return std::nullopt;
      }
    }
  }
  if (text.empty()) return std::vector<uint8_t>{};
  return SysExOnly(text, "request refused: ",
                   "the request must be SysEx: F0 ... F7 as raw bytes, or typed in hex");
}

int RunDump(const CliRequest& request, const TransferOptions& options,
            const std::vector<uint8_t>& dumpRequest, const SynthEntry* synth) {
  const bool toStdout = request.output == "-";
  if (!toStdout) {
    // Checked before the port is opened, so that a bad path is refused before anyone has started a
    // dump.
    const FileResult place = CheckOutputPath(request.output, request.force);
    if (!place.ok()) {
      const std::string shown = request.output.empty() ? "''" : request.output;
      if (place.cause == FileCause::Exists) {
        Say(shown + " exists; --force replaces it");
      } else {
        Say(shown + ": no dump can be saved there: " + FileFailureReason(place));
      }
      return kExitFileFailed;
    }
  }

  RunFacts facts;
  PortSession run(request, options);
  CliFrontEnd& front = run.frontEnd();
  // Bytes that arrive after the capture (behind an overload, say) are no
  // one's business here.
  front.setIncomingShown(false);
  if (!run.open()) return OpenFailedStatus(run);
  if (synth) front.setExpectedDumpBytes(synth->expectedBytes());
  // This runs inside CaptureAnswer, after arming and before the request is sent; if arming fails,
  // nothing is announced.
  CaptureAnswer(run, dumpRequest, request.timeoutSeconds, facts, [&] {
    if (!synth) return;
    if (synth->request) {
      const bool channelled = std::string(ChannelMeaning(*synth)) != "nothing";
      front.message("Asking the " + synth->maker + " " + synth->model +
                    (channelled ? " on channel " + std::to_string(request.channel) : "") +
                    " for its " + AnswerDescription(*synth) + ".");
    } else {
      front.message("The " + synth->maker + " " + synth->model +
                    " takes no request: start the dump on the instrument" +
                    (synth->panel.empty() ? "" : " (" + synth->panel + ")") + ". Waiting for its " +
                    AnswerDescription(*synth) + ".");
    }
  });
  const std::optional<DumpOutcome>& dump = front.dumpOutcome();
  if (dump && dump->end == DumpOutcome::End::Overloaded) {
    facts.overloaded = true;
    front.message("The dump ran past 1.44 MB: nothing was written.");
  }

  // A dump cut short by an interrupt, a timeout or a lost link is delivered too, as long as it
  // holds data.
  if (dump && !dump->data.empty()) {
    facts.doubtful = dump->doubtful;
    facts.fileFailed = !DeliverDump(run, request, dump->data);
    // Read again because a signal may come while the dump is being written; ExitStatusFor then
    // gives 130 rather than 6.
    facts.interrupted = run.interrupted();
  } else if (facts.interrupted || facts.linkLost || facts.timedOut) {
    if (!facts.overloaded) front.message("No complete block arrived: nothing was written.");
  }
  return ExitStatusFor(facts);
}

}  // namespace telvano
