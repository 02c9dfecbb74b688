#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/exit_status.h"
#include "synths/synth_entry.h"
#include "transfer/transfer_options.h"

namespace telvano {

// The command line's commands, one file each. Each returns its exit status
// (exit_status.h), decided from the outcomes the core reported.

class PortSession;

// dump: captures a dump and writes it to -o (a file, or - for standard
// output). `dumpRequest`: the SysEx request to send once armed, or empty;
// `synth`: the instrument of --synth, whose answer the progress measures.
int RunDump(const CliRequest& request, const TransferOptions& options,
            const std::vector<uint8_t>& dumpRequest, const SynthEntry* synth = nullptr);

// Arms the capture on an open port, calls `onArmed`, sends `ask` (when not
// empty) and serves the loop until the capture has ended, `timeoutSeconds`
// of silence have passed (said), the link is lost or the run interrupted. A
// capture cut off keeps its complete blocks. `facts` gets what happened.
void CaptureAnswer(PortSession& run, const std::vector<uint8_t>& ask,
                   std::optional<double> timeoutSeconds, RunFacts& facts,
                   const std::function<void()>& onArmed);
// The request of --request or --request-file, checked by the window's rule
// for typed SysEx. Empty: none given; nullopt: refused (`status` says how).
std::optional<std::vector<uint8_t>> DumpRequest(const CliRequest& request, int& status);

// write: loads the file and writes it to the synthesizer's memory; with
// --verify, reads the memory back with `verifyRequest` and compares.
int RunWrite(const CliRequest& request, const TransferOptions& options,
             const std::vector<uint8_t>& verifyRequest);

// send: the SysEx messages, or with --chord (`messages` empty) the test chord.
int RunSend(const CliRequest& request, const TransferOptions& options,
            const std::vector<uint8_t>& messages);
// The messages of send's arguments, checked by the window's rule for typed
// SysEx; empty for the chord, nullopt when refused.
std::optional<std::vector<uint8_t>> SendMessages(const CliRequest& request);

// monitor: incoming bytes in hex on standard output until interrupted.
int RunMonitor(const CliRequest& request, const TransferOptions& options);

// check: what each file holds, by the window's reader and its limit, and
// the instrument of the table whose dump it is.
int RunCheck(const CliRequest& request);

// compare: two files block by block, as write --verify compares.
int RunCompare(const CliRequest& request);

// synths: the instrument table, one a line or as JSON.
int RunSynths(const CliRequest& request);

// identify: sends the Identity Request and prints who answered.
int RunIdentify(const CliRequest& request, const TransferOptions& options);

// The bytes in hex, "F0 43 20", without a leading blank.
std::string TrimmedHex(std::span<const uint8_t> bytes);

// A file read by the window's own reader, with its refusals (a folder, a
// device, a pipe, an empty file) and no byte past `limit`. nullopt after
// saying why; `tooBig` when only the limit stood in the way.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, std::size_t limit,
                                                  bool& tooBig);

}  // namespace telvano
