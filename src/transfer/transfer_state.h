#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "transfer/verify_run.h"
#include "transfer/write_run.h"

namespace telvano {

// The limit of a dump and of a loaded file, which the messages call "1.44 MB"
// (1.44 x 1,048,576 with the fraction dropped).
inline constexpr int32_t MaxDataLength = 1509949;
// The capture tests the limit before each chunk and stores a chunk that starts
// below it whole; the 16 spare bytes hold that last chunk's overhang.
inline constexpr int32_t DataBufferSize = MaxDataLength + 16;
// The port hands the capture at most 8 bytes at a time, and the capture tests
// the limit before each chunk: so a dump it ends with can hold up to 7 bytes
// past MaxDataLength, and a file of that length must load back.
inline constexpr int32_t MaxDumpLength = MaxDataLength + 7;

// Everything the tool knows about its current work. One instance lives for
// the whole program; every command, timer tick and serial report reads and
// changes it, always on the UI thread (see serial_event_dispatch.h).
struct TransferState {
  bool PortOpen = false;
  // Written when the engine reports Closed, polled by Exit while it waits.
  std::atomic<bool> LinkClosed{true};
  int32_t DataCursor = 0;  // offset into DataBuffer
  int32_t DataLength = 0;
  int32_t Progress = 0;
  bool InBlock = false;
  bool TransferDone = false;
  bool DumpArmed = false;
  bool SendMode = false;
  bool TestBusy = false;
  bool Settling = true;
  int32_t BlockIdleTicks = 0;
  int32_t SettleTicks = 10;
  std::array<uint8_t, DataBufferSize> DataBuffer{};
  int32_t BaudRate = 0;

  // "Write to memory" was given while a test was still offering its blocks;
  // the write starts when the test ends, so the two never offer blocks at the
  // same time.
  bool WriteQueued = false;
  // The queued write (WriteQueued) has already passed the look at its data.
  bool WriteConfirmed = false;
  // A block has been handed to the engine and its SendDone has not come yet,
  // a test's or a write's. The engine drops a block offered meanwhile
  // without notice, so a block is only ever offered while this is false.
  bool BlockInFlight = false;
  // The test chord's Note On has gone out and its Note Off not yet: whatever
  // ends the chord early sends the Note Off first, so no note keeps sounding.
  bool ChordSounding = false;
  // A dump captured from the synthesizer is in DataBuffer and has not been
  // saved. It may be the only copy, so the commands that drop the buffer ask
  // first.
  bool DumpUnsaved = false;

  // The memory write: planned by the command, run from StartWrite to its
  // end (see write_run.h). Its figures stay for the outcome and the check
  // that follow, until the next write is planned.
  WriteRun Write;

  // The blocks that have ended with their F7 among the bytes the running
  // capture has stored (a write counts its own in Write.blockEnds).
  int32_t CapturedBlockEnds = 0;
  // The blocks the running capture expects (0: unknown). Once they have
  // come, a short silence ends a multi-block capture instead of two
  // seconds.
  int32_t ExpectedBlocks = 0;
  // A single-block dump has ended and more than line noise came after it;
  // the user has been told so once for this dump.
  bool DataAfterBlockNoted = false;

  // The check of a write by reading the memory back (see write_verify.h).
  VerifyRun Verify;
};

}  // namespace telvano
