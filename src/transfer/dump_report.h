#pragma once

#include <cstdint>

#include "transfer/transfer_context.h"

namespace telvano {

// Appends the description of the bytes (see sysex_summary.h) to the log:
// totals and makers, bytes outside blocks, blocks cut short, checksums.
// True when some block is not sound SysEx (cut short, or a wrong checksum).
bool LogSysexSummary(TransferEvents& events, const uint8_t* data, int32_t length);

// How a capture ended: its single block's F7 came, or a multi-block dump
// was followed by two seconds of silence.
enum class DumpEnd { BlockEnded, LineWentQuiet };

// A capture has ended: the dump is done (and unsaved when it holds anything),
// the window beeps and the controls come back with "Close" on the port
// button. An F7 always beeps, as it always ends a block; silence beeps only
// when something came before it. The caller reports the dump afterwards
// (ReportDumpEnd), once its own lines are out.
void FinishDump(TransferContext& ctx, DumpEnd how);

// A capture has ended: describe what it holds, when it holds anything, let
// the progress bar go back to being a separator, and tell the front end how
// it ended (`droppedBytes`: a block cut off at the end).
void ReportDumpEnd(TransferContext& ctx, DumpOutcome::End end, int32_t droppedBytes = 0);

// The dump's progress after a chunk: the bytes so far, and the blocks among
// them that have ended.
void ReportDumpProgress(TransferContext& ctx);

inline constexpr const char* kMoreDataFollowed =
    " More data followed the block: tick multi blocks to capture all of it ";

}  // namespace telvano
