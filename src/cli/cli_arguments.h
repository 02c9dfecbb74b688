#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serial/converter.h"

namespace telvano {

// What the command line asks telvano-cli to do, read with CLI11 before any
// port, file or settings are touched.
enum class CliCommand { Ports, Dump, Write, Send, Monitor, Check, Compare, Synths, Identify };

// How long write and send wait, without --timeout, for bytes that do not
// leave the computer (a converter that holds the line, a peer that does not
// read) before they give up.
inline constexpr double kDefaultSendTimeoutSeconds = 10;
// How long identify waits for the answer without --timeout.
inline constexpr double kDefaultIdentifyTimeoutSeconds = 2;

struct CliRequest {
  CliCommand command = CliCommand::Ports;
  // -p and -c; unset: taken from the window's settings file.
  std::optional<std::string> port;
  std::optional<ConverterType> converter;
  bool multiBlocks = false;  // --multi
  bool quiet = false;        // -q: no progress display
  bool json = false;         // ports, synths --json
  // dump
  std::string output;  // -o FILE, "-" for standard output
  bool force = false;
  // --timeout: dump, the silence it waits through; write and send, how long
  // bytes may take to leave the computer (kDefaultSendTimeoutSeconds unset).
  std::optional<double> timeoutSeconds;
  std::optional<std::string> requestHex;
  std::optional<std::string> requestFile;
  // dump, send: the instrument of the table (--synth) and its channel.
  std::optional<std::string> synth;
  int channel = 1;
  // write
  bool yes = false;
  int pauseMs = 0;
  int chunkBytes = 128;
  int chunkDelayMs = 0;
  // --pause, --chunk or --chunk-delay was given: an instrument's pace
  // (--synth) is not taken then.
  bool paceGiven = false;
  // The memory is read back with the request (requestHex, requestFile) and
  // compared.
  bool verify = false;
  // write: the one file; check: every file; compare: the two
  std::vector<std::string> files;
  // send
  std::vector<std::string> hex;
  bool chord = false;
};

// The answer to a command line: a request to carry out, or the exit status
// of a line that is answered at once (--help, --version: 0; a mistake: 2),
// with what to print on standard output and standard error.
struct CliParse {
  std::optional<CliRequest> request;
  int exitStatus = 0;
  std::string out;
  std::string err;
};

// arguments[0] is the program's name.
CliParse ParseCliArguments(const std::vector<std::string>& arguments);

// "telvano-cli 1.1.0"
std::string CliVersionLine();

}  // namespace telvano
