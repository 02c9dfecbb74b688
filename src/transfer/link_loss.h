#pragma once

#include <cstdint>
#include <string>

#include "transfer/transfer_context.h"

namespace telvano {

// The port went away under a running transfer (converter unplugged, far end
// hung up): nothing more can arrive or leave. Ends whatever was running so
// that nothing waits for the lost connection:
// - a capture keeps its complete blocks, which can still be saved, and the
//   log says that the dump is incomplete and whether its last block was cut;
// - a write says how far it got and never reports itself as completed;
// - a test's chord ends at its next pause (no Note Off can reach the
//   synthesizer any more).
// Only the transfer's own state and log lines; the window's port controls are
// the opening/closing command's business.
void EndTransfersOnLinkLoss(TransferContext& ctx);

// Ends a running capture with its complete blocks, as a lost link does (the
// log says that the dump is incomplete and whether its last block was cut).
void EndCaptureCutShort(TransferContext& ctx);

// The end of a dump that holds only whole blocks: just behind its last F7
// among the first `length` bytes (0 when there is none).
int32_t CompleteBlocksLength(const uint8_t* data, int32_t length);

std::string DumpIncompleteLine(int32_t keptBytes, int32_t cutBytes);
std::string WriteIncompleteLine(int32_t handedBytes, int32_t unsentBytes);

}  // namespace telvano
