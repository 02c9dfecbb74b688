#pragma once

#include "transfer/transfer_context.h"

// The commands that talk to the synthesizer refuse to run while the port is
// closed: the log is cleared and says so, with a beep. True when the port is
// open and the command may go on.
bool RequirePortOpen(TransferContext& ctx);

inline constexpr const char* kOpenPortFirst = " Open port first ! ";
