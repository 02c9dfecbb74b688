#pragma once

namespace telvano {

// The exit statuses of telvano-cli. The README, telvano-cli(1) and --help
// (kExitStatusHelp) list them with whether `dump` leaves a file.
enum ExitStatus : int {
  kExitDone = 0,
  // The data is doubtful: a wrong checksum, a block cut short, or a write
  // refused for that reason without --yes. A dump is saved all the same.
  kExitDoubtful = 1,
  kExitUsage = 2,
  kExitPortFailed = 3,
  // The complete blocks of a dump are saved.
  kExitLinkLost = 4,
  // dump --timeout passed in silence: before the first byte (no file), or
  // inside a block (the complete blocks before it are saved); identify had
  // no answer.
  kExitTimedOut = 5,
  // A file could not be read or written. A dump that could not be saved
  // where asked is kept in a file beside it (or in the working folder),
  // which the last message names.
  kExitFileFailed = 6,
  // send, write: bytes did not leave the computer within --timeout, or the
  // port was still busy and refused them.
  kExitNotSent = 7,
  // The dump ran past the buffer's 1.44 MB: nothing is saved.
  kExitOverloaded = 8,
  // write --verify: the synthesizer's memory differs from what was written
  // (the answer is kept in NAME.verify-TIME.syx); compare: the files differ.
  kExitDiffers = 9,
  // The complete blocks of a dump are saved.
  kExitInterrupted = 130,
};

inline constexpr const char* kExitStatusHelp =
    "Exit status (dump: whether FILE is written):\n"
    "  0    done (written)\n"
    "  1    doubtful data: wrong checksum, block cut short, or a write refused without --yes\n"
    "       (written)\n"
    "  2    usage (no file)\n"
    "  3    the port did not open (no file)\n"
    "  4    the link was lost (the complete blocks are written, if any)\n"
    "  5    --timeout passed in silence, or identify had no answer (no file before the\n"
    "       first byte; inside a block the complete blocks are written, if any)\n"
    "  6    a file could not be read or written (a dump is kept in NAME.partial-TIME.syx,\n"
    "       named in the last message)\n"
    "  7    send, write: bytes did not leave the computer within --timeout, or the port was\n"
    "       busy (no file)\n"
    "  8    the dump ran past 1.44 MB (no file)\n"
    "  9    write --verify: the synthesizer holds other data than was written (its answer is\n"
    "       kept in NAME.verify-TIME.syx); compare: the files differ (no file)\n"
    "  130  interrupted (the complete blocks are written, if any)";

// What happened during a run, as the command found it.
struct RunFacts {
  bool portFailed = false;
  bool interrupted = false;
  bool linkLost = false;
  bool overloaded = false;
  bool fileFailed = false;
  bool notSent = false;
  bool timedOut = false;
  bool differs = false;
  bool doubtful = false;
};

// The status a run ends with. When several things went wrong the one that
// explains the others wins: a port that never opened, then the user's
// interrupt and a lost link (which also cut the data short), then a dump too
// large to keep, a memory that differs from what was written (the verdict a
// verify is for, above the keeping of its answer), a file that could not be
// saved, bytes that did not leave, silence, then the data itself.
int ExitStatusFor(const RunFacts& facts);

}  // namespace telvano
