/*
 * Turns the command line into a CliRequest, or into the text and exit status to end with when
 * there is nothing to run. Small helpers add the options that several commands share, and
 * ParseCliArguments builds the commands with them, lets CLI11 parse, and then applies the rules
 * that span several options. CLI11 writes straight into one request and one PortFlags, which
 * therefore have to stay in place until parsing is over. Only after that are the chosen command,
 * port and converter filled in.
 */
#include "cli/cli_arguments.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <sstream>

#include "cli/duration_text.h"
#include "cli/exit_status.h"
#include "serial/converter_table.h"
#include "synths/synth_entry.h"
#include "telvano_version.h"
#include "transfer/transfer_options.h"

namespace telvano {

namespace {

// -c's help: each key of the converter table with what it names.
std::string ConverterHelp() {
  // Joins the rows as a sentence would: with three keys a, b and c the text reads "a (...), b
  // (...) or c (...)", since only the last row gets " or " before it.
  std::string help = "converter: ";
  for (size_t i = 0; i < kConverterTable.size(); ++i) {
    const ConverterRow& row = kConverterTable[i];
    if (i > 0) help += i + 1 == kConverterTable.size() ? " or " : ", ";
    help += std::string(row.key) + " (" + row.helpText + ")";
  }
  return help + "; default: the window's";
}

// The keys -c accepts come from the same table as its help, so a new row shows up in both.
std::vector<std::string> ConverterKeyList() {
  std::vector<std::string> keys;
  for (const ConverterRow& row : kConverterTable) keys.emplace_back(row.key);
  return keys;
}

// Holds the port options as plain text during parsing. They are moved into the request afterwards,
// where an empty one leaves the request's own value alone.
struct PortFlags {
  std::string port;
  std::string converter;
};

// The options of every command that opens the port.
void AddPortOptions(CLI::App& command, PortFlags& flags, CliRequest& request) {
  // The option keeps a reference to flags.port, so flags must outlive the parse. All port commands
  // may share one PortFlags because a run has a single command.
  command.add_option("-p,--port", flags.port,
                     "serial port (ttyUSB0, /dev/serial/by-id/... on Linux; COM3 on Windows); "
                     "default: the window's")
      ->type_name("PORT");
  // A key outside the table is refused during parsing, so the later lookup meets only known keys
  // or no key at all.
  command.add_option("-c,--converter", flags.converter, ConverterHelp())
      ->check(CLI::IsMember(ConverterKeyList()))
      ->type_name("TYPE");
  command.add_flag("-q,--quiet", request.quiet, "no progress display");
}

// A number of seconds that the clock can hold: positive, finite, at most a
// day. CLI11's own range check lets "nan" through.
CLI::Validator TimeoutSeconds() {
  // CLI11 takes the returned text as the error message, and an empty one as acceptance.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0;
        // The order matters: value is looked at only once the text has converted. For "nan" both
        // comparisons with value are false, so isfinite is what refuses it; 0 fails at value <= 0,
        // and kMaxTimeoutSeconds itself still passes.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value <= 0 ||
            value > kMaxTimeoutSeconds) {
          return "a timeout is a number of seconds above 0, at most " +
                 DurationText(kMaxTimeoutSeconds) + ": " + text;
        }
        return {};
      },
      "");
}

// What asks the synthesizer for its dump: dump's, and write's for --verify.
std::pair<CLI::Option*, CLI::Option*> AddRequestOptions(CLI::App& command, CliRequest& request,
                                                        const std::string& when) {
  // Both options are handed back so that the caller can make --synth exclude them, as it is a
  // third way to name the request. Between themselves they are already exclusive.
  CLI::Option* requestHex =
      command.add_option("--request", request.requestHex,
                         "send this SysEx request (hex, ?? for a Roland checksum) " + when)
          ->type_name("HEX");
  CLI::Option* requestFile =
      command.add_option("--request-file", request.requestFile,
                         "send the SysEx request held in this file (raw bytes or hex text) " + when)
          ->excludes(requestHex)
          ->type_name("FILE");
  return {requestHex, requestFile};
}

// Every command stores its timeout in the same field, though it measures different things, such as
// silence in a dump or the wait for an answer; the text in what tells the user which.
void AddTimeout(CLI::App& command, CliRequest& request, const std::string& what) {
  command.add_option("--timeout", request.timeoutSeconds, what)
      ->check(TimeoutSeconds())
      ->type_name("S");
}

// --synth NAME and --channel N, which only goes with it.
CLI::Option* AddSynthOptions(CLI::App& command, CliRequest& request, const std::string& what) {
  // --channel given without --synth is a parse error. The option is returned so that each command
  // can add its own exclusions.
  CLI::Option* synth = command.add_option("--synth", request.synth, what)->type_name("NAME");
  command.add_option("--channel", request.channel,
                     "the instrument's channel or device number, 1 to 16 (default 1; "
                     "`telvano-cli synths` says which)")
      ->check(CLI::Range(kLowestChannel, kHighestChannel))
      ->needs(synth)
      ->type_name("N");
  return synth;
}

}  // namespace

std::string CliVersionLine() { return std::string("telvano-cli ") + kTelvanoVersion; }

// Expects the program's name as the first argument, as in argv. The result carries either a
// request or an exit status with the text for out and err.
CliParse ParseCliArguments(const std::vector<std::string>& arguments) {
  CliRequest request;
  PortFlags flags;
  CLI::App app{
      "Backs up and restores a MIDI synthesizer's memory as SysEx data through a\n"
      "MIDI-to-serial converter, as the Telvano window does.",
      "telvano-cli"};
  app.set_version_flag("--version", CliVersionLine(), "show the version and exit");
  // Exactly one command must be given. This is why the commands can share fields such as files,
  // json and timeoutSeconds, and why one parsed() test at most holds at the end.
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);

  CLI::App* ports = app.add_subcommand("ports", "list the serial ports, one a line");
  ports->add_flag("--json", request.json, "as a JSON array of {name, description}");

  CLI::App* dump = app.add_subcommand("dump", "capture a memory dump into a file");
  AddPortOptions(*dump, flags, request);
  dump->add_flag("--multi", request.multiBlocks,
                 "several blocks: the dump ends after 2 s of silence");
  dump->add_option("-o,--output", request.output, "the file to write, - for standard output")
      ->required()
      ->type_name("FILE");
  dump->add_flag("-f,--force", request.force, "replace FILE if it exists");
  AddTimeout(*dump, request,
             "give up after S seconds of silence, before the dump's first byte or inside a "
             "block (the complete blocks are kept)");
  // These two are needed below, where --synth is barred from going with either: the instrument's
  // own request would compete with the one given.
  const auto [requestHex, requestFile] = AddRequestOptions(*dump, request, "once armed");
  AddSynthOptions(*dump, request,
                  "ask this instrument of `telvano-cli synths` for its dump (or say how to start "
                  "it on the panel); its blocks end the dump soon after they have come")
      ->excludes(requestHex)
      ->excludes(requestFile);

  CLI::App* write = app.add_subcommand("write", "write a SysEx file into the synthesizer's memory");
  AddPortOptions(*write, flags, request);
  write->add_flag("--multi", request.multiBlocks, "send every block, not only the first");
  write->add_flag("-y,--yes", request.yes,
                  "write even when the data looks doubtful (checksum, F0/F7, blocks cut short)");
  write->add_option("--pause", request.pauseMs, "wait MS after each block (0 to 5000)")
      ->check(CLI::Range(0, kMaxPauseAfterBlockMs))
      ->type_name("MS");
  write->add_option("--chunk", request.chunkBytes,
                    "send at most BYTES at a time (1 to 128, default 128)")
      ->check(CLI::Range(1, kMaxWriteChunkBytes))
      ->type_name("BYTES");
  write->add_option("--chunk-delay", request.chunkDelayMs,
                    "wait MS after each chunk has left (0 to 1000); after a block, the longer "
                    "of this and --pause")
      ->check(CLI::Range(0, kMaxChunkDelayMs))
      ->type_name("MS");
  AddTimeout(*write, request,
             "give up when no byte has left for S seconds (default " +
                 DurationText(kDefaultSendTimeoutSeconds) +
                 "); with --verify, the most silence while the answer is awaited");
  write->add_flag("--verify", request.verify,
                  "read the memory back with the request and compare it with the file");
  const auto [verifyHex, verifyFile] =
      AddRequestOptions(*write, request, "to read the memory back (--verify)");
  AddSynthOptions(*write, request,
                  "write to this instrument of `telvano-cli synths`: its pace (unless --pause, "
                  "--chunk or --chunk-delay say otherwise), and its request for --verify")
      ->excludes(verifyHex)
      ->excludes(verifyFile);
  // files is a list shared with check and compare, so the count is fixed here: write takes one
  // file, compare two, and check one or more.
  write->add_option("file", request.files, "the .syx file")->required()->expected(1);

  CLI::App* send = app.add_subcommand("send", "send SysEx given in hex, or the test chord");
  AddPortOptions(*send, flags, request);
  CLI::Option* chord =
      send->add_flag("--chord", request.chord, "play the test chord (C major, channel 1)");
  // Not marked as required, because --chord or --synth can stand in for it; that one of the three
  // is there is tested after the parse.
  CLI::Option* hex =
      send->add_option("hex", request.hex, "F0 ... F7 in hex, blanks optional, ?? for a checksum")
          ->excludes(chord);
  AddSynthOptions(*send, request, "send the dump request of this instrument of `telvano-cli synths`")
      ->excludes(chord)
      ->excludes(hex);
  AddTimeout(*send, request,
             "give up when the bytes have not left after S seconds (default " +
                 DurationText(kDefaultSendTimeoutSeconds) + ")");

  CLI::App* monitor = app.add_subcommand("monitor", "show incoming bytes in hex until interrupted");
  AddPortOptions(*monitor, flags, request);

  CLI::App* check = app.add_subcommand(
      "check", "describe SysEx files, check their checksums and name the instrument");
  check->add_option("file", request.files, "the .syx files")->required();

  CLI::App* compare =
      app.add_subcommand("compare", "compare two SysEx files block by block (no port)");
  compare->add_option("files", request.files, "the two .syx files")->required()->expected(2);

  CLI::App* synths = app.add_subcommand("synths", "list the instruments that --synth knows, one a line");
  synths->add_flag("--json", request.json, "as a JSON array, every fact of each");

  CLI::App* identify =
      app.add_subcommand("identify", "ask the instrument who it is (the universal Identity Request)");
  AddPortOptions(*identify, flags, request);
  AddTimeout(*identify, request,
             "wait S seconds for the answer (default " +
                 DurationText(kDefaultIdentifyTimeoutSeconds) + ")");

  CliParse result;
  // CLI11 would only say that a command is required.
  if (arguments.size() > 1 && !arguments[1].starts_with("-") &&
      app.get_subcommands([&](CLI::App* c) { return c->get_name() == arguments[1]; }).empty()) {
    // Reached for a first argument such as "dmp" that names no command. One starting with "-" is
    // left to CLI11, so that --help and --version still work.
    result.exitStatus = kExitUsage;
    result.err = "Unknown command: " + arguments[1] + "\nRun with --help for more information.\n";
    return result;
  }
  std::ostringstream out;
  std::ostringstream err;
  // CLI11 takes the arguments of a vector from its back, so they go in reversed: {telvano-cli,
  // check, a.syx} becomes {a.syx, check, telvano-cli}, and dropping the last entry leaves {a.syx,
  // check}.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  if (!reversed.empty()) reversed.pop_back();  // the program's name
  try {
    app.parse(reversed);
    // Rules that CLI11's needs and excludes do not express are tested here, inside the try, so
    // that their errors are worded and reported in the same way as its own.
    if (send->parsed() && !request.chord && request.hex.empty() && !request.synth) {
      throw CLI::ValidationError("send", "give the bytes to send in hex, --synth NAME, or --chord");
    }
    // --synth counts as a request for --verify, but is left out of the opposite test further down:
    // without --verify it is still useful to write, for the instrument's pace.
    const bool requestGiven = request.requestHex || request.requestFile || request.synth;
    if (write->parsed() && request.verify && !requestGiven) {
      throw CLI::ValidationError(
          "write", "--verify needs --request, --request-file or --synth: what asks the "
                   "synthesizer for the data written");
    }
    if (write->parsed() && !request.verify && (request.requestHex || request.requestFile)) {
      throw CLI::ValidationError("write", "--request and --request-file go with --verify");
    }
  } catch (const CLI::ParseError& e) {
    // --help and --version also arrive as exceptions. CLI11 puts their text in out and that of
    // real errors in err, and nothing is printed here; the caller gets both.
    app.exit(e, out, err);
    result.out = out.str();
    result.err = err.str();
    // Help and version carry CLI11's success code and end as kExitDone. Its various error codes
    // are all folded into kExitUsage, so they do not leak into the program's own exit statuses.
    const bool answered = e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success);
    result.exitStatus = answered ? kExitDone : kExitUsage;
    return result;
  }

  if (ports->parsed()) request.command = CliCommand::Ports;
  if (dump->parsed()) request.command = CliCommand::Dump;
  if (write->parsed()) request.command = CliCommand::Write;
  if (send->parsed()) request.command = CliCommand::Send;
  if (monitor->parsed()) request.command = CliCommand::Monitor;
  if (check->parsed()) request.command = CliCommand::Check;
  if (compare->parsed()) request.command = CliCommand::Compare;
  // The instrument's pace yields to the user's own figures.
  request.paceGiven = write->count("--pause") + write->count("--chunk") +
                          write->count("--chunk-delay") > 0;
  if (synths->parsed()) request.command = CliCommand::Synths;
  if (identify->parsed()) request.command = CliCommand::Identify;
  if (!flags.port.empty()) request.port = flags.port;
  // Without -c no row should match, and the request's converter then stays as it was.
  if (const ConverterRow* row = ConverterRowByKey(flags.converter)) request.converter = row->type;
  // The request may be moved only now, since the options wrote into it by reference and were still
  // being asked for their counts just above.
  result.request = std::move(request);
  return result;
}

}  // namespace telvano
