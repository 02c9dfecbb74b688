#pragma once

// The exit statuses of telvano-cli; telvano-cli(1) lists them.
enum ExitStatus : int {
  kExitDone = 0,
  // The data is doubtful: a wrong checksum, a block cut short, or a write
  // refused for that reason without --yes.
  kExitDoubtful = 1,
  kExitUsage = 2,
  kExitPortFailed = 3,
  kExitLinkLost = 4,
  // dump --timeout passed and not a byte of a dump had arrived.
  kExitNothingArrived = 5,
  // A file could not be read or written.
  kExitFileFailed = 6,
  kExitInterrupted = 130,
};

// What happened during a run, as the command found it.
struct RunFacts {
  bool portFailed = false;
  bool interrupted = false;
  bool linkLost = false;
  bool fileFailed = false;
  bool nothingArrived = false;
  bool doubtful = false;
};

// The status a run ends with. When several things went wrong the one that
// explains the others wins: a port that never opened, then the user's
// interrupt and a lost link (which also cut the data short), then a file
// that could not be saved, then the data itself.
int ExitStatusFor(const RunFacts& facts);
