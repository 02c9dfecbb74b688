#pragma once

#include <cstdint>

#include "transfer/write_pace.h"

namespace telvano {

// One memory write, apart from the data it sends (DataBuffer, DataCursor and
// Progress, which the capture and the file commands share). The command
// plans it (total, pace, the waits' share of the bar); StartWrite runs it
// and starts its counts afresh; every end of it clears `running`.
struct WriteRun {
  // Started and not yet finished (its line not yet put back). Only such a
  // write's last SendDone runs the finish, so a SendDone of a test block, or
  // one that comes after the user cut the write off, never does.
  bool running = false;

  // The bytes it sends in all: the whole data, or in single-block mode up to
  // the first F7. The progress bar's 100 %.
  int32_t total = 0;
  // Its pace, fixed when it is planned: a change of the options meanwhile is
  // for the next write. Without a pause after each block the blocks go back
  // to back, in chunks that may span them.
  WritePace pace;
  // The waits' share of the progress bar: of all the waits the write makes
  // (see PlanWrite), and of those over so far.
  long waitBarTotal = 0;
  long waitBarDone = 0;

  // Blocks handed to the port so far: those whose last chunk has gone (for
  // the pause's log line), and the F7s among the bytes handed over (for the
  // outcome and the progress).
  int32_t blocksSent = 0;
  int32_t blockEnds = 0;

  // The chunk in flight ends a block and more follows: its SendDone starts
  // the pause instead of the next chunk.
  bool pauseDue = false;
  // A wait between two chunks runs (a pause after a block, a chunk delay,
  // or a short wait after the engine was still busy): the UI loop's one-shot
  // timer holds the rest of the write. Whatever ends the write meanwhile
  // cancels it.
  bool waiting = false;
  // How long that wait lasts; 0 for a wait that the progress bar does not
  // count (the engine was busy).
  int32_t waitingMs = 0;
};

}  // namespace telvano
