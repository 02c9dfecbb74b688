/*
 * Asks the instrument who it is by treating the answer as a small dump: CaptureAnswer sends the
 * Identity Request and collects the bytes, which are parsed instead of saved. The reply goes to
 * standard output, while other messages go through the front end.
 */
#include <cstdio>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"
#include "cli/synth_choice.h"
#include "sysex/identity_reply.h"

namespace telvano {

namespace {

// What the answer says, a "name: value" line each, on standard output.
std::string ReplyLines(const IdentityReply& reply, const SynthTable& table) {
  std::string out = "maker: " + ManufacturerLabel(reply.maker) + "\n";
  out += "family: " + TrimmedHex(reply.family) + "\n";
  out += "model: " + TrimmedHex(reply.model) + "\n";
  out += "version: " + TrimmedHex(reply.version) + "\n";
  out += "device: " + TrimmedHex(std::span(&reply.device, 1)) + "\n";
  // Several table entries may share one identity, and each gets its own line.
  const auto known = table.withIdentity(reply.code());
  if (known.empty()) return out + "synth: not in the table\n";
  for (const SynthEntry* entry : known) {
    out += "synth: " + entry->key + " (" + entry->maker + " " + entry->model + ")\n";
  }
  return out;
}

}  // namespace

int RunIdentify(const CliRequest& request, const TransferOptions& options) {
  const SynthTable table = LoadCliSynthTable();
  const double timeout = request.timeoutSeconds.value_or(kDefaultIdentifyTimeoutSeconds);
  RunFacts facts;
  PortSession run(request, options);
  CliFrontEnd& front = run.frontEnd();
  front.setIncomingShown(false);
  if (!run.open()) return OpenFailedStatus(run);
  const std::vector<uint8_t> ask(kIdentityRequest.begin(), kIdentityRequest.end());
  CaptureAnswer(run, ask, timeout, facts, nullptr);
  const std::optional<DumpOutcome>& answer = front.dumpOutcome();
  // A timeout that still left data falls through, since the reply may be among the blocks
  // received; the status remains kExitTimedOut.
  if (facts.timedOut && !(answer && !answer->data.empty())) {
    front.message("No answer: older instruments do not answer the Identity Request "
                  "(`telvano-cli synths` lists how to ask each for its dump).");
    return ExitStatusFor(facts);
  }
  if (answer && !answer->data.empty()) {
    const auto reply = FindIdentityReply(answer->data.data(), answer->data.size());
    if (reply) {
      const std::string lines = ReplyLines(*reply, table);
      std::fputs(lines.c_str(), stdout);
      // Flushed now because the session's destructor still closes the port, which can take a
      // while.
      std::fflush(stdout);
    } else {
      front.message("The answer is not an Identity Reply: " + TrimmedHex(answer->data));
      facts.doubtful = true;
    }
  }
  return ExitStatusFor(facts);
}

}  // namespace telvano
