#pragma once

#include "transfer/transfer_context.h"

// "Open port" / "Close" (Button_Open): opens the port when it is closed and
// closes it when it is open; every outcome ends with the port reset of the
// transfer, which drops whatever the buffer held.
void Button_OpenClick(TransferContext& ctx);

// Serves the window until the last connection's Closed report has been
// handled (LinkClosed), sleeping a few milliseconds per turn so that waiting
// costs no processor. limitMs 0 waits for as long as it takes. Returns
// whether the report came.
bool WaitForLinkClosed(WindowOps& window, const TransferState& state, int limitMs);

inline constexpr const char* kPortOpeningError = " Port opening error ! ";
// A worker that is still handing over its last reports needs the UI thread;
// an opening gives it this long before it goes ahead.
inline constexpr int kPreviousLinkGraceMs = 2000;
inline constexpr int kWaitTurnMs = 5;
