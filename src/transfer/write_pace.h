#pragma once

#include <cstdint>

#include "transfer/transfer_options.h"

namespace telvano {

// The pace of a memory write: how big its chunks are, and how long it waits
// after a chunk and after a block. Fixed when the write starts: a change of
// the options meanwhile is for the next write.
struct WritePace {
  int chunkBytes = kMaxWriteChunkBytes;
  int chunkDelayMs = 0;
  int pauseAfterBlockMs = 0;
  bool operator==(const WritePace&) const = default;
};

// The options' pace, each figure held to its range.
WritePace WritePaceOf(const TransferOptions& options);

// Where the next chunk of a write ends. `data` is its first byte, and
// `remaining` the bytes of the data not yet handed to the port. The chunk
// ends after pace.chunkBytes bytes, at the end of the data, in single-block
// mode at the first F7 (which ends the write), and with a pause after each
// block at every F7, so that the next block can wait.
struct ChunkCut {
  int32_t bytes = 0;
  bool endsWrite = false;  // the write's last chunk
  bool endsBlock = false;  // not the last: a pause after a block follows
  int32_t blockEnds = 0;   // F7s in the chunk
};
ChunkCut NextChunk(const uint8_t* data, int32_t remaining, bool multiBlocks, const WritePace& pace);

// The wait after a chunk that is not the write's last: after a block's last
// chunk the longer of the block's pause and the chunk delay (they are not
// added), else the chunk delay. 0: the next chunk goes at once.
int WaitAfterChunk(const WritePace& pace, bool endsBlock);

// What a write of `length` bytes will do, worked out before it starts: its
// chunks, the waits between them, and the waits' share of the progress bar
// (see PauseProgressBytes), so that the bar moves with the time the write
// takes.
struct WritePlan {
  int32_t chunks = 0;
  int32_t waits = 0;
  long waitedMs = 0;
  long waitBarBytes = 0;
};
WritePlan PlanWrite(const uint8_t* data, int32_t length, bool multiBlocks, const WritePace& pace);

}  // namespace telvano
