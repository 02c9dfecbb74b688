/*
 * Takes a command line through to one command's exit status. RunCli prints what the parser had to
 * say and passes a request on to RunCliRequest. That answers the commands that need no port, then
 * gathers the SysEx bytes, then the transfer options, and calls the command's function last. The
 * order matters: a mistake in the arguments returns before MakeOptions looks for a port, and an
 * instrument's figures can be laid over the options only once these are filled.
 */
#include "cli/cli_runner.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "cli/cli_commands.h"
#include "cli/exit_status.h"
#include "cli/port_list_output.h"
#include "cli/port_session.h"
#include "cli/synth_choice.h"
#include "serial/port_probe.h"

namespace telvano {

int RunCliRequest(const CliRequest& request) {
  switch (request.command) {
    case CliCommand::Ports: {
      const auto ports = ListPortChoices();
      const std::string text = request.json ? PortListJson(ports) : PortListText(ports);
      std::fputs(text.c_str(), stdout);
      return kExitDone;
    }
    case CliCommand::Check: return RunCheck(request);
    case CliCommand::Compare: return RunCompare(request);
    case CliCommand::Synths: return RunSynths(request);
    default: break;
  }
  // What is wrong with the arguments is said before the port is looked for.
  std::optional<std::vector<uint8_t>> messages;
  // DumpRequest may put another status here; SendMessages reports none, so a refused send ends
  // with this one.
  int refusedStatus = kExitUsage;
  // Declared outside the block that loads it, because synth is chosen from this table and is used
  // until the command returns.
  SynthTable table;
  const SynthEntry* synth = nullptr;
  if (request.synth) {
    table = LoadCliSynthTable();
    synth = ChosenSynth(table, *request.synth);
    if (!synth) return kExitUsage;
    messages = SynthRequestBytes(*synth, request.channel);
    // Empty means that the instrument takes no request. A send then has nothing to do, while a
    // dump goes on and waits for the instrument to start by itself.
    if (request.command == CliCommand::Send && messages->empty()) {
      Say("the " + synth->maker + " " + synth->model +
          " takes no request: nothing to send (`dump --synth " + synth->key + "` waits for it)");
      return kExitUsage;
    }
  } else if (request.command == CliCommand::Dump || request.command == CliCommand::Write) {
    messages = DumpRequest(request, refusedStatus);
  } else if (request.command == CliCommand::Send) {
    messages = SendMessages(request);
  }
  // Only nullopt is a refusal; an empty vector passes, as for the test chord. The commands are
  // named because monitor and identify leave messages unset, and the three named here are the ones
  // that dereference it below.
  if ((request.command == CliCommand::Dump || request.command == CliCommand::Send ||
       request.command == CliCommand::Write) &&
      !messages) {
    return refusedStatus;
  }
  TransferOptions options;
  if (!MakeOptions(request, options)) {
    Say("no port: give one with -p (the window's settings name none)");
    return kExitUsage;
  }
  if (synth && request.command == CliCommand::Write) {
    // Reading the memory back needs a request, so this is refused before anything is written
    // rather than after.
    if (request.verify && messages->empty()) {
      Say("the " + synth->maker + " " + synth->model +
          " takes no request: a write to it cannot be verified (nothing written)");
      return kExitUsage;
    }
    // The instrument's pace, unless the user gave figures of their own.
    if (!request.paceGiven) {
      options.pauseAfterBlockMs = synth->pace.pauseAfterBlockMs;
      // A chunk size of 0 in the table keeps the one already in the options; the two delays are
      // taken over even when they are 0.
      if (synth->pace.chunkBytes > 0) options.chunkBytes = synth->pace.chunkBytes;
      options.chunkDelayMs = synth->pace.chunkDelayMs;
    }
  }
  if (synth && request.command == CliCommand::Dump) {
    // Its blocks are known: it is captured whole, and ends soon after the
    // last of them.
    options.multiBlocks = options.multiBlocks || synth->blocks > 1;
    options.expectedDumpBlocks = synth->blocks;
  }
  switch (request.command) {
    case CliCommand::Dump: return RunDump(request, options, *messages, synth);
    case CliCommand::Identify: return RunIdentify(request, options);
    case CliCommand::Write: return RunWrite(request, options, *messages);
    case CliCommand::Send: return RunSend(request, options, *messages);
    case CliCommand::Monitor: return RunMonitor(request, options);
    default: return kExitUsage;
  }
}

int RunCli(const std::vector<std::string>& arguments) {
  const CliParse parse = ParseCliArguments(arguments);
  std::fputs(parse.out.c_str(), stdout);
  std::fputs(parse.err.c_str(), stderr);
  if (!parse.request) return parse.exitStatus;
  // A standard exception that escapes a command ends as a message and an exit status instead of
  // terminating the program.
  try {
    return RunCliRequest(*parse.request);
  } catch (const std::exception& e) {
    Say(e.what());
    return kExitFileFailed;
  }
}

}  // namespace telvano
