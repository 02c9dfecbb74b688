/*
 * Cuts a memory write into chunks and works out the waits between them. PlanWrite runs NextChunk
 * and WaitAfterChunk over the data in advance, so its totals fit a write that uses both with the
 * same pace and block mode.
 */
#include "transfer/write_pace.h"

#include <algorithm>

#include "sysex/sysex_bytes.h"
#include "transfer/block_pause.h"

namespace telvano {

WritePace WritePaceOf(const TransferOptions& options) {
  WritePace pace;
  pace.chunkBytes = std::clamp(options.chunkBytes, 1, kMaxWriteChunkBytes);
  pace.chunkDelayMs = std::clamp(options.chunkDelayMs, 0, kMaxChunkDelayMs);
  pace.pauseAfterBlockMs = WritePauseMs(options.pauseAfterBlockMs);
  return pace;
}

ChunkCut NextChunk(const uint8_t* data, int32_t remaining, bool multiBlocks, const WritePace& pace) {
  ChunkCut cut;
  const bool pauses = pace.pauseAfterBlockMs > 0;
  while (cut.bytes < pace.chunkBytes && cut.bytes < remaining) {
    const uint8_t b = data[cut.bytes];
    ++cut.bytes;
    if (b == kSysExEnd) ++cut.blockEnds;
    // The end of the data is tested before the pause, so a final F7 ends the write and asks for no
    // wait.
    if (remaining - cut.bytes <= 0 || (!multiBlocks && b == kSysExEnd)) {
      cut.endsWrite = true;
      break;
    }
    if (pauses && b == kSysExEnd) {
      cut.endsBlock = true;
      break;
    }
  }
  return cut;
}

int WaitAfterChunk(const WritePace& pace, bool endsBlock) {
  return endsBlock ? std::max(pace.pauseAfterBlockMs, pace.chunkDelayMs) : pace.chunkDelayMs;
}

// With 4-byte chunks, no chunk delay and a 100 ms pause, F0 01 F7 F0 02 F7 in multi-block mode
// gives two chunks of 3 bytes and one wait of 100 ms.
WritePlan PlanWrite(const uint8_t* data, int32_t length, bool multiBlocks, const WritePace& pace) {
  WritePlan plan;
  int32_t at = 0;
  while (at < length) {
    const ChunkCut cut = NextChunk(data + at, length - at, multiBlocks, pace);
    at += cut.bytes;
    ++plan.chunks;
    if (cut.endsWrite) break;
    if (const int wait = WaitAfterChunk(pace, cut.endsBlock); wait > 0) {
      ++plan.waits;
      plan.waitedMs += wait;
      plan.waitBarBytes += PauseProgressBytes(wait);
    }
  }
  return plan;
}

}  // namespace telvano
