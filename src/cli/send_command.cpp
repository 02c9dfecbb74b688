#include "cli/cli_commands.h"
#include "cli/duration_text.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"
#include "cli/typed_sysex_check.h"
#include "commands/test_command.h"
#include "transfer/test_transmission.h"

namespace telvano {

std::optional<std::vector<uint8_t>> SendMessages(const CliRequest& request) {
  if (request.chord) return std::vector<uint8_t>{};
  std::string text;
  for (const std::string& part : request.hex) text += (text.empty() ? "" : " ") + part;
  return SysExOnly(text, "not sent: ",
                   "not sent: give SysEx in hex (F0 ... F7), or --chord for the test chord");
}

int RunSend(const CliRequest& request, const TransferOptions& options,
            const std::vector<uint8_t>& messages) {
  RunFacts facts;
  PortSession run(request, options);
  if (!run.open()) return OpenFailedStatus(run);
  // An interrupt while the chord sounds ends it with its Note Off, as a
  // close does; a Note Off that did not go out leaves the notes sounding.
  bool noteOffLost = false;
  run.loop().setEveryTurn([&run, &noteOffLost] {
    if (run.interrupted() && run.state().ChordSounding && !EndChordEarly(run.ctx())) {
      noteOffLost = true;
    }
  });
  if (!run.interrupted() && run.state().PortOpen) {
    const SendOutcome sent =
        messages.empty() ? PlayTestChord(run.ctx()) : SendSysEx(run.ctx(), messages);
    // Only what has left the computer counts as sent: the close would throw
    // away what the port still holds.
    if (sent.sent() && !run.waitUntilSent(SendTimeout(request))) {
      run.frontEnd().message("The bytes did not leave the computer within " +
                             DurationText(SendTimeoutSeconds(request)) +
                             " (the line is held, or the other end does not read).");
      facts.notSent = true;
    } else if (!sent.sent() && sent.result != SendOutcome::Result::PortLost &&
               !run.interrupted()) {
      run.frontEnd().message("Not sent.");
      facts.notSent = true;
    }
    if (!facts.notSent) run.rest(kRestBeforeCloseMs);
  }
  run.loop().setEveryTurn(nullptr);
  if (noteOffLost) {
    run.frontEnd().message("The chord's Note Off did not go out: the notes may still sound.");
    facts.notSent = true;
  }
  facts.interrupted = run.interrupted();
  facts.linkLost = run.linkLost();
  return ExitStatusFor(facts);
}

}  // namespace telvano
