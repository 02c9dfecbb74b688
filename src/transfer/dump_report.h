#pragma once

#include <cstdint>

#include "transfer/transfer_context.h"

// Appends the description of the bytes (see sysex_summary.h) to the log:
// totals and makers, bytes outside blocks, blocks cut short, checksums.
void LogSysexSummary(WindowOps& window, const uint8_t* data, int32_t length);

// A capture has ended: describe what it holds, when it holds anything, and
// let the progress bar go back to being a separator.
void ReportDumpEnd(TransferContext& ctx);

inline constexpr const char* kMoreDataFollowed =
    " More data followed the block: tick multi blocks to capture all of it ";
