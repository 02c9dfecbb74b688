#pragma once

#include <cstdint>
#include <string>

namespace telvano {

// The arithmetic of a write that pauses after each block, so that a slow
// instrument has time to store one block before the next arrives. A block is
// everything up to and including an F7; bytes after the last F7 make one
// more. Only the gaps between blocks are paused: the last block is followed
// by the end of the write, not by a pause.

// The pause a write uses: the option held to 0..kMaxPauseAfterBlockMs.
int WritePauseMs(int pauseAfterBlockMs);

// How many blocks the first `length` bytes hold.
int32_t CountBlocks(const uint8_t* data, int32_t length);

// A pause's share of the progress bar, in bytes: as many as MIDI carries in
// that time, so the bar moves with the time the write takes. At least 1 for
// any pause above 0.
long PauseProgressBytes(int pauseMs);

// What the progress bar shows of a write (TransferProgress::barDone): the bytes
// handed to the port and the pauses over, of all bytes and pauses. Without
// pauses these are the bytes alone.
struct WriteProgressFigures {
  long done;
  long total;
  bool operator==(const WriteProgressFigures&) const = default;
};
WriteProgressFigures WriteProgress(int32_t bytesHanded, int32_t bytesTotal, int32_t pausesDone,
                                   int32_t pausesTotal, int pauseMs);

// The line after the completion of a write with a pause:
// " 12 blocks sent, 60 ms pause after each ".
std::string BlocksSentLine(int32_t blocks, int pauseMs);

// The line after the completion of a write paced inside its blocks:
// " Chunks of up to 16 bytes, 80 ms after each ".
std::string ChunkPaceLine(int chunkBytes, int delayMs);

}  // namespace telvano
