#pragma once

#include <optional>

#include "serial/converter.h"
#include "transfer/transfer_context.h"

namespace telvano {

// The memory write: DataBuffer goes out in chunks of at most 128 bytes (or
// the smaller size of the write's pace), each after the previous one's
// SendDone. With a delay after each chunk, or a pause after each block
// (where each block ends a chunk), the next chunk starts when that wait has
// passed after the previous one's SendDone, on the UI loop's one-shot timer
// (UiLoop::runAfter): the front end is served as usual meanwhile.

// Starts the write that WriteToMemory planned in TransferState::Write:
// switches the line to writing and offers the first chunk.
void StartWrite(TransferContext& ctx);

// Ends a write that will not finish: the front end's controls come back and
// the bar goes back to being a separator.
void EndWriteUnfinished(TransferContext& ctx);

// Runs for every SendDone, on the UI thread. When the write's last chunk has
// gone out it returns the converter type whose write line must now be left;
// the caller does that on the worker thread (its pauses hold the worker, not
// the front end) and then calls FinishWrite.
std::optional<ConverterType> SendNextChunk(TransferContext& ctx);
void FinishWrite(TransferContext& ctx);

// Whatever ends a write during its pause (the port closed, the link lost,
// the tool closing) cancels the timer's task, so that nothing is sent
// afterwards. Does nothing when no pause runs.
void CancelBlockPause(TransferContext& ctx);

inline constexpr const char* kFirstOpenFile = " First open the SysEx file ! ";
inline constexpr const char* kWriteCompleted = " Memory bulk loading completed. ";
inline constexpr int kWriteChunkSize = kMaxWriteChunkBytes;
// How soon a chunk that the engine did not take, still busy with a block,
// is offered again.
inline constexpr int kBusyRetryMs = 10;
inline constexpr const char* kBytesNotSent =
    " %ld bytes after the first block were not sent (tick multi blocks to send all) ";

}  // namespace telvano
