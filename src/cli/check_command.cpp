/*
 * Checks SysEx files without opening a port: each one is read whole, summarised, and matched
 * against the instrument table. ReadSmallFile does the reading and tells an oversized file from
 * one that failed. RunCheck prints the findings and gathers what went wrong in one RunFacts, from
 * which a single exit status for the whole run is made at the end.
 */
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_front_end.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"
#include "cli/synth_choice.h"
#include "commands/file_failure_text.h"
#include "files/sysex_file_reader.h"
#include "sysex/sysex_summary.h"
#include "transfer/transfer_state.h"

namespace telvano {

// An empty result has two meanings: with tooBig set the caller must report the size, otherwise the
// reason has been said here already.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, std::size_t limit,
                                                  bool& tooBig) {
  tooBig = false;
  SysExFileReader file;
  FileResult result = file.open(path);
  // Measuring to limit + 1 lets a file of exactly limit bytes pass while one byte more shows as
  // too big.
  if (result.ok()) result = file.measure(limit + 1);
  if (!result.ok()) {
    Say(TrimmedLine(FileFailureLine(result)));
    return std::nullopt;
  }
  if (file.length() > limit) {
    tooBig = true;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(file.length());
  std::size_t got = 0;
  result = file.readInto(bytes.data(), got);
  if (!result.ok()) {
    Say(TrimmedLine(FileFailureLine(result)));
    return std::nullopt;
  }
  // Cuts the buffer to the bytes that were really read, should they be fewer than measured.
  bytes.resize(got);
  return bytes;
}

// Each file on its own: one that cannot be read is named and the rest are
// still checked.
int RunCheck(const CliRequest& request) {
  const SynthTable table = LoadCliSynthTable();
  RunFacts facts;
  std::vector<std::string> failed;
  for (const std::string& path : request.files) {
    bool tooBig = false;
    const auto bytes = ReadSmallFile(path, static_cast<std::size_t>(MaxDumpLength), tooBig);
    if (!bytes) {
      if (tooBig) Say(path + ": File too big !  (max 1.44 MB)");
      failed.push_back(path);
      continue;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes->size());
    const SysexSummary summary = SummarizeSysex(bytes->data(), bytes->size());
    for (const std::string& line : SummaryLines(summary)) {
      std::printf("  %s\n", TrimmedLine(line).c_str());
    }
    // The instrument whose dump this is, by its header and size.
    for (const SynthEntry* entry : table.matchingDump(bytes->data(), bytes->size())) {
      std::printf("  model: %s (%s)\n", entry->name().c_str(), entry->key.c_str());
    }
    // One doubtful file marks the whole run, and later good files do not clear it.
    if (summary.wrongCount > 0 || summary.cutShortCount > 0) facts.doubtful = true;
  }
  std::fflush(stdout);
  if (!failed.empty()) {
    std::string names;
    for (const std::string& path : failed) names += (names.empty() ? "" : ", ") + path;
    Say("not checked: " + names);
    facts.fileFailed = true;
  }
  return ExitStatusFor(facts);
}

}  // namespace telvano
