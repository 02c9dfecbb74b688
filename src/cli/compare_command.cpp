/*
 * Compares two dump files and prints the differing blocks, then a closing sentence. Both files are
 * read whole before CompareDumps sees them. What happened is gathered in a RunFacts, from which
 * ExitStatusFor makes the exit status.
 */
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_front_end.h"
#include "cli/exit_status.h"
#include "cli/port_session.h"
#include "sysex/dump_comparison.h"
#include "transfer/transfer_state.h"

namespace telvano {

// The report is what was asked for, so it goes to standard output, as
// check's does; a file that cannot be read is said on standard error.
int RunCompare(const CliRequest& request) {
  const std::string& a = request.files.at(0);
  const std::string& b = request.files.at(1);
  std::vector<uint8_t> bytes[2];
  RunFacts facts;
  for (int i = 0; i < 2; ++i) {
    bool tooBig = false;
    const std::string& path = request.files.at(static_cast<std::size_t>(i));
    auto read = ReadSmallFile(path, static_cast<std::size_t>(MaxDumpLength), tooBig);
    if (!read) {
      if (tooBig) Say(path + ": File too big !  (max 1.44 MB)");
      facts.fileFailed = true;
      // Goes on instead of returning, so that one run names both files when neither can be read.
      continue;
    }
    bytes[i] = std::move(*read);
  }
  if (facts.fileFailed) {
    Say("not compared");
    return ExitStatusFor(facts);
  }
  const DumpComparison result = CompareDumps(bytes[0], bytes[1]);
  for (const std::string& line : DifferenceLines(result, a, b)) std::printf("%s\n", line.c_str());
  if (result.equal()) {
    std::printf("%s and %s hold the same %s.\n", a.c_str(), b.c_str(),
                BlocksText(result.firstBlocks).c_str());
  } else {
    // The total is the larger block count: files of 3 and 5 blocks are measured against 5.
    std::printf("%s and %s differ: %d of %s.\n", a.c_str(), b.c_str(), result.counted(),
                BlocksText(std::max(result.firstBlocks, result.secondBlocks)).c_str());
    facts.differs = true;
  }
  std::fflush(stdout);
  return ExitStatusFor(facts);
}

}  // namespace telvano
